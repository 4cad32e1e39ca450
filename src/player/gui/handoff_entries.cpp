// The window's entry points to the other subsystems: each opens a dialog of
// a subsystem's gui/, starts a job of its service/ or takes the result that
// job posted back, and leaves what is shown to that subsystem's gui/.
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include <wx/progdlg.h>

#include "app/constants.h"
#include "app/diagnostics.h"
#include "app/service/instance_server.h"
#include "app/gui/spanish_dialogs.h"
#include "online/gui/notice_box.h"
#include "online/gui/update_prompts.h"
#include "online/service/installer_download_job.h"
#include "online/service/notice_poller.h"
#include "online/service/update_check_job.h"
#include "online/update_rules.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"
#include "radio/gui/public_directory_boxes.h"
#include "radio/gui/radio_dialog.h"
#include "radio/service/public_directory_job.h"

using orvane::gui::ProgressDialog;

// ---- single instance ------------------------------------------------------

void MediaPlayerFrame::StartInstanceServer() {
    orvane::app::start_instance_server(
        [post = poster()](std::vector<std::string> paths, orvane::app::LaunchStamp stamp) {
            post([paths = std::move(paths), stamp](MediaPlayerFrame& frame) {
                frame.TakeLaunch(paths, stamp);
            });
        },
        orvane::diagnostic, orvane::INSTANCE_PORT, orvane::app::HANDOFF_READ_TIMEOUT,
        std::move(claimed_port));
    claimed_port.reset();
}

void MediaPlayerFrame::TakeLaunch(const std::vector<std::string>& paths,
                                  const orvane::app::LaunchStamp& stamp, bool raise) {
    const orvane::app::LaunchPlacement placed = launches.place(stamp);
    if (!placed.joins) {
        launch_paths.assign(1, paths);
        ReplacePlaylist(paths);
        if (raise) BringToFront();
        return;
    }
    launch_paths.insert(launch_paths.begin() + static_cast<std::ptrdiff_t>(placed.position), paths);
    if (placed.position + 1 == launch_paths.size()) {
        // The latest started, as a rule: its rows follow.
        const bool nothing_before = playlist->count() == 0;
        take_in(paths, true);
        if (nothing_before && playlist->count() > 0) play_index(0);
    } else {
        // Started before some that were taken in already: the opening's
        // rows are made again in start order.
        playlist->clear();
        for (const auto& launch : launch_paths) take_in(launch, true);
        if (placed.position == 0 && playlist->count() > 0) play_index(0);
    }
    if (raise) BringToFront();
}

void MediaPlayerFrame::ReplacePlaylist(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    // What was playing goes on even if none of the new paths is taken.
    playlist->clear();
    take_in(paths, true);
    if (playlist->count() > 0) play_index(0);
}

void MediaPlayerFrame::BringToFront() {
    if (IsIconized()) Iconize(false);
    Raise();
    RequestUserAttention();
}

void MediaPlayerFrame::HandleExternalFiles(const std::vector<std::string>& paths) {
    // A launch on its own: whatever comes next opens anew.
    launches = orvane::app::LaunchGathering();
    launch_paths.clear();
    ReplacePlaylist(paths);
    BringToFront();
}

// ---- stations ---------------------------------------------------------------

void MediaPlayerFrame::OnRadioDialog() {
    RadioDialog dlg(this, *this);
    dlg.ShowModal();
}

void MediaPlayerFrame::OnPublicRadioDialog() { RequestStationDirectory(orvane::PUBLIC_RADIOS_URL()); }

void MediaPlayerFrame::RequestStationDirectory(const std::string& url) {
    if (public_fetch_running) return;
    public_fetch_running = true;
    std::stop_source cancel = jobs.own_source();
    wxProgressDialog* progress = orvane::radio::gui::show_loading_dialog(this, cancel);
    // The task carries the dialog only to hand it back with its result.
    orvane::radio::PublicDirectoryJob job;
    job.url = url;
    job.limits = fetch_limits_for(orvane::online::Resource::public_list);
    job.limits.cancel = cancel.get_token();
    orvane::radio::start_public_directory_fetch(
        std::move(job), [post = poster(), progress](orvane::radio::PublicDirectoryResult result) {
            post([progress, result = std::move(result)](MediaPlayerFrame& frame) {
                if (result.cancelled) {
                    frame.OnFetchCancelled(progress);
                } else if (result.error) {
                    frame.OnFetchError(*result.error, progress);
                } else {
                    frame.ShowPublicRadioDialog(result.stations, progress);
                }
            });
        });
}

void MediaPlayerFrame::ShowPublicRadioDialog(const std::vector<orvane::radio::Station>& stations,
                                             wxProgressDialog* progress) {
    public_fetch_running = false;
    ProgressDialog::dismiss(progress);
    orvane::radio::gui::show_public_directory(*this, *this, stations);
}

void MediaPlayerFrame::OnFetchError(const std::string& error_msg, wxProgressDialog* progress) {
    public_fetch_running = false;
    ProgressDialog::dismiss(progress);
    orvane::radio::gui::show_fetch_error(error_msg);
}

void MediaPlayerFrame::OnFetchCancelled(wxProgressDialog* progress) {
    public_fetch_running = false;
    ProgressDialog::dismiss(progress);
}

// ---- updates ----------------------------------------------------------------

orvane::player::gui::PortPoster<orvane::player::gui::UpdateSteps> MediaPlayerFrame::update_poster() const {
    return [post = poster()](std::function<void(orvane::player::gui::UpdateSteps&)> call) {
        post([call = std::move(call)](MediaPlayerFrame& frame) { call(frame); });
    };
}

orvane::online::UpdateCheckJob MediaPlayerFrame::UpdateCheck() const {
    orvane::online::UpdateCheckJob job;
    job.url = orvane::UPDATER_URL();
    job.limits = fetch_limits_for(orvane::online::Resource::update_descriptor);
    job.limits.cancel = jobs.token();
    return job;
}

void MediaPlayerFrame::StartUpdateCheck(bool silent) {
    orvane::online::start_update_check(
        UpdateCheck(), [post = update_poster(), silent](orvane::online::UpdateCheckResult result) {
            orvane::online::gui::report_update_check(result, silent, post);
        });
}

void MediaPlayerFrame::CheckForUpdates(bool silent) {
    orvane::online::gui::report_update_check(orvane::online::check_for_update(UpdateCheck()), silent,
                                             update_poster());
}

// The server may answer slowly: the window keeps handling its events (a
// second launch's files, the transport) while the check waits on its task.
// Its boxes were posted before as well, so they come in the same order.
void MediaPlayerFrame::OnUpdateManual() { StartUpdateCheck(false); }

void MediaPlayerFrame::PromptUpdate(const std::string& version, const std::string& url) {
    if (!orvane::online::gui::ask_to_update(version)) return;
    StartDownload(url, orvane::online::installer_file_name(url));
}

void MediaPlayerFrame::StartDownload(const std::string& url, const std::string& filename) {
    std::stop_source cancel = jobs.own_source();
    orvane::online::InstallerDownloadJob job;
    job.url = url;
    job.file_name = filename;
    job.signature_limits = fetch_limits_for(orvane::online::Resource::installer_signature);
    job.installer_limits = fetch_limits_for(orvane::online::Resource::installer);
    job.cancel = cancel.get_token();
    orvane::online::start_installer_download(
        std::move(job), orvane::online::gui::download_events(update_poster(), std::move(cancel)));
}

wxProgressDialog* MediaPlayerFrame::ShowProgressDialog(std::stop_source cancel) {
    // A second accepted prompt must not leave the first dialog (and the
    // windows it disables) behind for good.
    ProgressDialog::dismiss(download_dlg);
    download_dlg = orvane::online::gui::show_download_dialog(this, std::move(cancel));
    return download_dlg;
}

void MediaPlayerFrame::UpdateProgress(int percent) {
    if (download_dlg) download_dlg->Update(std::min(percent, 99));
}

void MediaPlayerFrame::FinalizeInstallation(
    const std::string& file_path, std::shared_ptr<orvane::online::PendingInstaller> installer) {
    ProgressDialog::dismiss(download_dlg);
    if (orvane::online::gui::start_installer_or_explain(file_path, installer)) OnExit();
}

void MediaPlayerFrame::OnDownloadFailed(const std::string& error_msg) {
    ProgressDialog::dismiss(download_dlg);
    orvane::online::gui::show_download_failed(error_msg);
}

void MediaPlayerFrame::OnDownloadCancelled() { ProgressDialog::dismiss(download_dlg); }

// ---- notices ----------------------------------------------------------------

void MediaPlayerFrame::StartNoticeScanner() {
    orvane::online::NoticePoller poller;
    poller.notice_file = last_notice_file;
    poller.url = orvane::NOTIFIER_URL();
    poller.limits = fetch_limits_for(orvane::online::Resource::notice);
    poller.limits.cancel = jobs.token();
    poller.post = [post = poster()](std::string message) {
        post([message = std::move(message)](MediaPlayerFrame& frame) { frame.ShowNotice(message); });
    };
    orvane::online::start_notice_thread(std::move(poller), jobs.token());
}

void MediaPlayerFrame::ShowNotice(const std::string& message) {
    orvane::online::gui::show_notice(this, message);
}

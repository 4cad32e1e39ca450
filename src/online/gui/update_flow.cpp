/*
 * Carries an update from the check to the started installer. The check's result is reported
 * through the poster, an accepted prompt starts the download, and the download's events come back
 * through the poster as the dialog, progress and ending steps. These steps share download_dlg_,
 * which is dismissed before another dialog opens and when a download finishes, fails or is
 * cancelled.
 */
#include "online/gui/update_flow.h"

#include <algorithm>
#include <utility>

#include <wx/progdlg.h>

#include "app/constants.h"
#include "app/gui/spanish_dialogs.h"
#include "online/gui/update_prompts.h"
#include "online/service/installer_download_job.h"
#include "online/update_rules.h"

namespace orvane::online::gui {

using orvane::gui::ProgressDialog;

UpdateFlow::UpdateFlow(wxWindow* parent, FetchLimitsFor limits_for, app::JobCancels& jobs,
                       std::function<void()> close_program)
    : parent_(parent),
      limits_for_(std::move(limits_for)),
      jobs_(jobs),
      close_program_(std::move(close_program)),
      post_(parent) {}

UpdateFlow::~UpdateFlow() = default;

UpdatePoster UpdateFlow::poster() {
    // The call runs here only while the window, and so this, lives.
    return [post = post_, this](std::function<void(UpdateSteps&)> call) {
        // The call is moved into the posted function, which may run after this lambda has
        // returned.
        post([this, call = std::move(call)](wxWindow&) { call(*this); });
    };
}

UpdateCheckJob UpdateFlow::check_job() const {
    UpdateCheckJob job;
    job.url = orvane::UPDATER_URL();
    job.limits = limits_for_(Resource::update_descriptor);
    // Replaces any token that limits_for_ supplied, so the check is tied to jobs_.
    job.limits.cancel = jobs_.token();
    return job;
}

void UpdateFlow::start_check(bool silent) {
    start_update_check(check_job(), [post = poster(), silent](UpdateCheckResult result) {
        report_update_check(result, silent, post);
    });
}

void UpdateFlow::check_now(bool silent) {
    // The result takes the same route through the poster as in start_check; only the check itself
    // runs on the caller's thread.
    report_update_check(check_for_update(check_job()), silent, poster());
}

void UpdateFlow::PromptUpdate(const std::string& version, const std::string& url) {
    if (!ask_to_update(version)) return;
    start_download(url);
}

void UpdateFlow::start_download(const std::string& url) {
    // One source serves both ends: the job gets its token, and the events get the source to pass
    // on to the dialog. The token has to be taken before the source is moved away below.
    std::stop_source cancel = jobs_.own_source();
    InstallerDownloadJob job;
    job.url = url;
    job.file_name = installer_file_name(url);
    job.signature_limits = limits_for_(Resource::installer_signature);
    job.installer_limits = limits_for_(Resource::installer);
    job.cancel = cancel.get_token();
    start_installer_download(std::move(job), download_events(poster(), std::move(cancel)));
}

orvane::gui::ProgressDialog* UpdateFlow::ShowProgressDialog(std::stop_source cancel) {
    // A second accepted prompt must not leave the first dialog (and the
    // windows it disables) behind for good.
    ProgressDialog::dismiss(download_dlg_);
    download_dlg_ = show_download_dialog(parent_, std::move(cancel));
    return download_dlg_;
}

void UpdateFlow::UpdateProgress(int percent) {
    // Progress stops at 99, so a posted 100 shows as 99 and the dialog is taken down by an ending
    // step instead. With no dialog open the value is dropped.
    if (download_dlg_) download_dlg_->Update(std::min(percent, 99));
}

void UpdateFlow::FinalizeInstallation(const std::string& file_path,
                                      std::shared_ptr<PendingInstaller> installer) {
    ProgressDialog::dismiss(download_dlg_);
    // The program closes only when this reports success; otherwise it keeps running.
    if (start_installer_or_explain(file_path, installer)) close_program_();
}

void UpdateFlow::OnDownloadFailed(const std::string& error_msg) {
    // Dismissed first, so the progress dialog is not left up behind the error message.
    ProgressDialog::dismiss(download_dlg_);
    show_download_failed(error_msg);
}

void UpdateFlow::OnDownloadCancelled() { ProgressDialog::dismiss(download_dlg_); }

}  // namespace orvane::online::gui

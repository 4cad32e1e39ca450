// The update check, the installer download behind its progress dialog, and
// the hand-off to a verified installer.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

#include <wx/msgdlg.h>
#include <wx/progdlg.h>

#include "app/constants.h"
#include "app/gui/wx_text.h"
#include "online/gui/download_progress_dialog.h"
#include "online/service/fetch_limits.h"
#include "online/service/http_client.h"
#include "online/service/installer_download.h"
#include "online/service/installer_signature.h"
#include "online/service/installer_trust.h"
#include "online/update_rules.h"
#include "platform/platform.h"
#include "player/gui/media_player_frame.h"

using orvane::gui::utf8;

namespace {

std::string current_failure() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "error desconocido";
    }
}

void destroy_dialog(wxProgressDialog*& dlg) {
    if (dlg) {
        dlg->Destroy();
        dlg = nullptr;
    }
}

}  // namespace

void MediaPlayerFrame::CheckForUpdates(bool silent) { RunUpdateCheck(poster(), silent); }

void MediaPlayerFrame::RunUpdateCheck(const orvane::gui::WindowPoster<MediaPlayerFrame>& post, bool silent) {
    try {
        const std::string body = orvane::online::fetch_text(
            orvane::UPDATER_URL(),
            orvane::online::fetch_limits(orvane::online::Resource::update_descriptor));
        const auto check = orvane::online::judge_descriptor(body, orvane::CURRENT_VERSION);
        switch (check.verdict) {
            case orvane::online::UpdateVerdict::newer:
                // An installer this build cannot check could never be
                // started: offering its download would only fail late.
                if (!orvane::online::can_verify_installers()) {
                    if (!silent) {
                        post([version = check.version](MediaPlayerFrame&) {
                            wxMessageBox(
                                utf8("Hay una nueva versión disponible: " + version +
                                     ".\nEsta versión del programa no puede verificar "
                                     "instaladores, así que no puede descargarla ni instalarla."),
                                "Actualizador");
                        });
                    }
                    break;
                }
                post([version = check.version, address = check.address](MediaPlayerFrame& frame) {
                    frame.PromptUpdate(version, address);
                });
                break;
            case orvane::online::UpdateVerdict::up_to_date:
                if (!silent) {
                    post([](MediaPlayerFrame&) {
                        wxMessageBox(utf8("Usted tiene la versión más reciente (" +
                                          std::string(orvane::CURRENT_VERSION) + ")."),
                                     "Actualizador");
                    });
                }
                break;
            case orvane::online::UpdateVerdict::nothing:
                break;
        }
    } catch (...) {
        if (!silent) {
            post([error = current_failure()](MediaPlayerFrame&) {
                wxMessageBox(utf8("No se pudo comprobar la actualización: " + error), "Error");
            });
        }
    }
}

void MediaPlayerFrame::OnUpdateManual() { CheckForUpdates(false); }

void MediaPlayerFrame::PromptUpdate(const std::string& version, const std::string& url) {
    const std::string text = "¡Hay una nueva versión disponible: " + version + "!\n" +
                             "La versión actual es " + std::string(orvane::CURRENT_VERSION) +
                             ".\n\n¿Desea descargar e instalar la actualización ahora?";
    wxMessageDialog prompt(nullptr, utf8(text), utf8("Actualización disponible"),
                           wxYES_NO | wxICON_INFORMATION);
    // Stock labels follow the user's locale; the program speaks Spanish.
    prompt.SetYesNoLabels(utf8("Sí"), "No");
    if (prompt.ShowModal() != wxID_YES) return;
    StartDownload(url, orvane::online::installer_file_name(url));
}

// Called on the GUI thread; everything after taking the poster runs on the
// download's own detached task, which never touches the window.
void MediaPlayerFrame::StartDownload(const std::string& url, const std::string& filename) {
    std::stop_source cancel;
    std::thread([post = poster(), url, filename, cancel] {
        using namespace orvane::online;
        post([cancel](MediaPlayerFrame& frame) { frame.ShowProgressDialog(cancel); });
        try {
            auto pending = std::make_shared<PendingInstaller>();
            // The signature is small: a missing, foreign or misnamed one is
            // found before the installer costs a whole download.
            if constexpr (USES_DETACHED_SIGNATURE) {
                FetchLimits limits = fetch_limits(Resource::installer_signature);
                limits.cancel = cancel.get_token();
                pending->signature = fetch_installer_signature(url, trusted_update_key(), limits);
            }
            FetchLimits limits = fetch_limits(Resource::installer);
            limits.cancel = cancel.get_token();
            int last_posted = 0;  // the bar starts at 0
            pending->file = download_installer(
                url, orvane::platform::temp_dir(), filename,
                [&](std::uint64_t blocks, std::uint64_t block_size, std::int64_t total) {
                    const auto percent = progress_percent(blocks, block_size, total);
                    // One post per whole percent: a big installer has far more
                    // blocks than the bar has steps.
                    if (!percent || *percent == last_posted) return;
                    last_posted = *percent;
                    post([p = *percent](MediaPlayerFrame& frame) { frame.UpdateProgress(p); });
                },
                limits);
            post([pending](MediaPlayerFrame& frame) {
                frame.FinalizeInstallation(pending->file->path(), pending);
            });
        } catch (const FetchError& e) {
            if (e.kind == FetchFailure::cancelled) {
                post([](MediaPlayerFrame& frame) { frame.OnDownloadCancelled(); });
            } else {
                post([error = std::string(e.what())](MediaPlayerFrame& frame) {
                    frame.OnDownloadFailed(error);
                });
            }
        } catch (...) {
            post([error = current_failure()](MediaPlayerFrame& frame) {
                frame.OnDownloadFailed(error);
            });
        }
    }).detach();
}

wxProgressDialog* MediaPlayerFrame::ShowProgressDialog(std::stop_source cancel) {
    // A second accepted prompt must not leave the first dialog (and the
    // windows it disables) behind for good.
    destroy_dialog(download_dlg);
    download_dlg = new DownloadProgressDialog(this, std::move(cancel));
    return download_dlg;
}

void MediaPlayerFrame::UpdateProgress(int percent) {
    if (download_dlg) download_dlg->Update(std::min(percent, 99));
}

void MediaPlayerFrame::FinalizeInstallation(
    const std::string& file_path, std::shared_ptr<orvane::online::PendingInstaller> installer) {
    destroy_dialog(download_dlg);
    try {
        if (!installer || !installer->file) {
            throw orvane::online::SignatureError("el instalador no viene de una descarga verificable");
        }
        // From here on the file is either started or shown to the user in
        // the message below: it stays.
        installer->file->keep();
        // Held until the installer has been started, so the file that was
        // checked is the one that runs.
        const auto hold = orvane::online::verify_installer(*installer);
        orvane::platform::open_with_default_app(file_path);
    } catch (...) {
        wxMessageBox(utf8("No se pudo ejecutar el instalador: " + current_failure() +
                          "\n\nEl archivo se encuentra en: " + file_path),
                     "Error");
        return;
    }
    OnExit();
}

void MediaPlayerFrame::OnDownloadFailed(const std::string& error_msg) {
    destroy_dialog(download_dlg);
    wxMessageBox(utf8("Error durante la descarga: " + error_msg), utf8("Error de Actualización"));
}

void MediaPlayerFrame::OnDownloadCancelled() { destroy_dialog(download_dlg); }

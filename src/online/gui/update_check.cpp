// The update check, the installer download behind its progress dialog, and
// the hand-off to a verified installer.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>

#include <wx/msgdlg.h>
#include <wx/progdlg.h>

#include "app/constants.h"
#include "app/diagnostics.h"
#include "online/service/http_client.h"
#include "online/service/installer_download.h"
#include "online/service/installer_signature.h"
#include "online/update_rules.h"
#include "platform/platform.h"
#include "player/gui/media_player_frame.h"

namespace {

using namespace std::chrono_literals;

wxString utf8(const std::string& text) { return wxString::FromUTF8(text); }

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

void MediaPlayerFrame::RunUpdateCheck(const GuiPoster& post, bool silent) {
    try {
        const std::string body = orvane::online::fetch_text(orvane::UPDATER_URL(), 10s);
        const auto check = orvane::online::judge_descriptor(body, orvane::CURRENT_VERSION);
        switch (check.verdict) {
            case orvane::online::UpdateVerdict::newer:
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
    if (wxMessageBox(utf8(text), utf8("Actualización disponible"),
                     wxYES_NO | wxICON_INFORMATION) != wxYES) {
        return;
    }
    StartDownload(url, orvane::online::installer_file_name(url));
}

// Called on the GUI thread; everything after taking the poster runs on the
// download's own detached task, which never touches the window.
void MediaPlayerFrame::StartDownload(const std::string& url, const std::string& filename) {
    std::thread([post = poster(), url, filename] {
        post([](MediaPlayerFrame& frame) { frame.ShowProgressDialog(); });
        try {
            int last_posted = 0;  // the bar starts at 0
            const std::string path = orvane::online::download_installer(
                url, orvane::platform::temp_dir(), filename,
                [&](std::uint64_t blocks, std::uint64_t block_size, std::int64_t total) {
                    const auto percent =
                        orvane::online::progress_percent(blocks, block_size, total);
                    // One post per whole percent: a big installer has far more
                    // blocks than the bar has steps.
                    if (!percent || *percent == last_posted) return;
                    last_posted = *percent;
                    post([p = *percent](MediaPlayerFrame& frame) { frame.UpdateProgress(p); });
                });
            if constexpr (orvane::online::USES_DETACHED_SIGNATURE) {
                try {
                    orvane::online::fetch_installer_signature(
                        url, path, orvane::online::INSTALLER_STALL_TIMEOUT);
                } catch (...) {
                    // The check before the start refuses an installer without
                    // its signature and says so; this tells why it is missing.
                    orvane::diagnostic("No se pudo descargar la firma del instalador: " +
                                       current_failure());
                }
            }
            post([path](MediaPlayerFrame& frame) { frame.FinalizeInstallation(path); });
        } catch (...) {
            post([error = current_failure()](MediaPlayerFrame& frame) {
                frame.OnDownloadFailed(error);
            });
        }
    }).detach();
}

wxProgressDialog* MediaPlayerFrame::ShowProgressDialog() {
    // A second accepted prompt must not leave the first dialog (and the
    // windows it disables) behind for good.
    destroy_dialog(download_dlg);
    download_dlg = new wxProgressDialog(
        utf8("Descargando actualización"),
        utf8("Por favor, espere mientras se descarga el instalador..."), 100, this,
        wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    return download_dlg;
}

void MediaPlayerFrame::UpdateProgress(int percent) {
    if (download_dlg) download_dlg->Update(std::min(percent, 99));
}

void MediaPlayerFrame::FinalizeInstallation(const std::string& file_path) {
    destroy_dialog(download_dlg);
    try {
        // Held until the installer has been started, so the file that was
        // checked is the one that runs.
        const auto hold = orvane::online::verify_installer(file_path);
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

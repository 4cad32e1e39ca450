/*
 * Turns the results of an update check and of an installer download into what the user sees.
 * Results go through an UpdatePoster as closures that take the UpdateSteps, while the functions
 * that open a box or dialog directly belong on the GUI thread. A newer version leads to
 * PromptUpdate; a download then reports its start, progress and end through the callbacks of
 * download_events. The closures hold their own copies of what they use, because they may run after
 * the function that posted them has returned.
 */
#include "online/gui/update_prompts.h"

#include <exception>
#include <utility>

#include "app/constants.h"
#include "app/gui/spanish_dialogs.h"
#include "app/gui/wx_text.h"
#include "app/service/job_runner.h"

namespace orvane::online::gui {

using orvane::gui::utf8;

namespace {

// A plain box, posted like everything else the check shows.
void post_box(const UpdatePoster& post, std::string text,
              std::string caption) {
    // The steps argument goes unused, since a box needs none of them, but posting this way still
    // drops the box once the window has gone.
    post([text = std::move(text), caption = std::move(caption)](UpdateSteps&) {
        orvane::gui::message_box(utf8(text), utf8(caption));
    });
}

}  // namespace

void report_update_check(const UpdateCheckResult& result, bool silent,
                         const UpdatePoster& post) {
    switch (result.outcome) {
        case UpdateOutcome::newer:
            // `silent` is not consulted here, so a silent check still makes the offer. Version and
            // address are copied because `result` is only a reference and may be gone when the
            // call runs.
            post([version = result.version, address = result.address](UpdateSteps& steps) {
                steps.PromptUpdate(version, address);
            });
            return;
        case UpdateOutcome::nothing:
            return;
        // PromptUpdate is not posted here: accepting the offer would lead to an installer this
        // build cannot verify.
        case UpdateOutcome::newer_unverifiable:
            if (silent) return;
            post_box(post,
                     "Hay una nueva versión disponible: " + result.version +
                         ".\nEsta versión del programa no puede verificar "
                         "instaladores, así que no puede descargarla ni instalarla.",
                     "Actualizador");
            return;
        case UpdateOutcome::up_to_date:
            if (silent) return;
            post_box(post,
                     "Usted tiene la versión más reciente (" + std::string(CURRENT_VERSION) + ").",
                     "Actualizador");
            return;
        case UpdateOutcome::failed:
            if (silent) return;
            post_box(post, "No se pudo comprobar la actualización: " + result.error, "Error");
            return;
    }
}

bool ask_to_update(const std::string& version) {
    const std::string text = "¡Hay una nueva versión disponible: " + version + "!\n" +
                             "La versión actual es " + std::string(CURRENT_VERSION) +
                             ".\n\n¿Desea descargar e instalar la actualización ahora?";
    // Any answer other than wxYES counts as a refusal.
    return orvane::gui::message_box(utf8(text), utf8("Actualización disponible"),
                                    wxYES_NO | wxICON_INFORMATION) == wxYES;
}

InstallerDownloadEvents download_events(const UpdatePoster& post,
                                        std::stop_source cancel) {
    InstallerDownloadEvents events;
    // Copies of a stop_source share one stop state, so a stop asked for through the dialog's copy
    // is seen by the download.
    events.started = [post, cancel = std::move(cancel)] {
        post([cancel](UpdateSteps& steps) { steps.ShowProgressDialog(cancel); });
    };
    events.progress = [post](int percent) {
        post([percent](UpdateSteps& steps) { steps.UpdateProgress(percent); });
    };
    // The closure's share of `pending` keeps the download's record alive until the step runs.
    // `pending` and its `file` must be set, as the path is read through both.
    events.finished = [post](std::shared_ptr<PendingInstaller> pending) {
        post([pending = std::move(pending)](UpdateSteps& steps) {
            steps.FinalizeInstallation(pending->file->path(), pending);
        });
    };
    events.cancelled = [post] {
        post([](UpdateSteps& steps) { steps.OnDownloadCancelled(); });
    };
    events.failed = [post](std::string error) {
        post([error = std::move(error)](UpdateSteps& steps) { steps.OnDownloadFailed(error); });
    };
    return events;
}

bool start_installer_or_explain(const std::string& file_path,
                                const std::shared_ptr<PendingInstaller>& installer) {
    try {
        start_installer(file_path, installer);
        return true;
    } catch (...) {
        // The text is built inside the handler, while the exception is still the current one.
        orvane::gui::message_box(utf8("No se pudo ejecutar el instalador: " + app::failure_text() +
                                      "\n\nEl archivo se encuentra en: " + file_path),
                                 "Error");
    }
    return false;
}

void show_download_failed(const std::string& error_msg) {
    orvane::gui::message_box(utf8("Error durante la descarga: " + error_msg),
                             utf8("Error de Actualización"));
}

orvane::gui::ProgressDialog* show_download_dialog(wxWindow* parent, std::stop_source cancel) {
    return new orvane::gui::ProgressDialog(
        utf8("Descargando actualización"),
        utf8("Por favor, espere mientras se descarga el instalador..."), parent,
        wxPD_APP_MODAL | wxPD_AUTO_HIDE, std::move(cancel));
}

}  // namespace orvane::online::gui

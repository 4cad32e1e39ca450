/*
 * Opens the station dialogs and runs the fetch behind the public one. A request sets the running
 * flag, puts up the loading dialog and starts a job; its result is posted back to the window and
 * ends in one of three ways: cancelled, error or stations. All three pass through finish, which
 * clears the flag and dismisses the loading dialog.
 */
#include "radio/gui/station_directory.h"

#include <stop_token>
#include <utility>

#include <wx/progdlg.h>

#include "app/constants.h"
#include "app/gui/spanish_dialogs.h"
#include "app/gui/wx_text.h"
#include "radio/gui/public_radio_dialog.h"
#include "radio/gui/radio_dialog.h"
#include "radio/service/public_directory_job.h"

namespace orvane::radio::gui {

using orvane::gui::ProgressDialog;
using orvane::gui::utf8;

StationDirectory::StationDirectory(wxWindow* parent, player::AddressPlayer& player,
                                   online::FetchLimitsFor limits_for, app::JobCancels& jobs)
    : parent_(parent),
      player_(player),
      limits_for_(std::move(limits_for)),
      jobs_(jobs),
      post_(parent) {}

void StationDirectory::open_personal() {
    // The dialog lives on the stack, as ShowModal returns only once it is closed.
    RadioDialog dlg(parent_, player_);
    dlg.ShowModal();
}

void StationDirectory::open_public() { request(orvane::PUBLIC_RADIOS_URL()); }

void StationDirectory::request(const std::string& url) {
    if (fetch_running_) return;
    fetch_running_ = true;
    // One stop source serves both sides: the loading dialog receives it, and the job's limits
    // carry its token, so a stop requested on it reaches the fetch.
    std::stop_source cancel = jobs_.own_source();
    orvane::gui::ProgressDialog* progress = new ProgressDialog(
        utf8("Cargando radios públicas"),
        utf8("Por favor, espere mientras se sincroniza con el servidor..."), parent_,
        wxPD_APP_MODAL | wxPD_AUTO_HIDE, cancel);
    PublicDirectoryJob job;
    job.url = url;
    job.limits = limits_for_(online::Resource::public_list);
    job.limits.cancel = cancel.get_token();
    // The task carries the dialog only to hand it back with its result; the
    // result runs here only while the window, and so this, lives.
    start_public_directory_fetch(
        std::move(job), [post = post_, this, progress](PublicDirectoryResult result) {
            // The result is moved into the posted call, which keeps the stations alive while
            // `show` uses them by reference.
            post([this, progress, result = std::move(result)](wxWindow&) {
                // Cancelling is tested first, so a cancelled fetch closes quietly even if it also
                // carries an error.
                if (result.cancelled) {
                    finish(progress);
                } else if (result.error) {
                    show_error(*result.error, progress);
                } else {
                    show(result.stations, progress);
                }
            });
        });
}

void StationDirectory::finish(orvane::gui::ProgressDialog* progress) {
    // Without this reset, every later request would return at once.
    fetch_running_ = false;
    ProgressDialog::dismiss(progress);
}

void StationDirectory::show(const std::vector<Station>& stations, orvane::gui::ProgressDialog* progress) {
    // This must come before any box or dialog: those block until closed, and the app-modal loading
    // dialog would still be up.
    finish(progress);
    if (stations.empty()) {
        orvane::gui::message_box(utf8("No se encontraron radios públicas en el servidor."),
                                 utf8("Información"));
        return;
    }
    PublicRadioDialog dlg(parent_, player_, stations);
    dlg.ShowModal();
}

void StationDirectory::show_error(const std::string& error_msg, orvane::gui::ProgressDialog* progress) {
    finish(progress);
    orvane::gui::message_box(utf8("Error al cargar radios públicas: " + error_msg), utf8("Error"));
}

}  // namespace orvane::radio::gui

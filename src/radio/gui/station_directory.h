// The station dialogs as the main window opens them: the personal list,
// and a station directory loaded from the server behind its loading dialog,
// then shown, or the box that says why there is none. A station chosen in
// either plays through the AddressPlayer it was given.
#pragma once

#include <string>
#include <vector>

#include "app/gui/post_to_window.h"
#include "app/service/job_runner.h"
#include "online/service/fetch_limits.h"
#include "player/address_player.h"
#include "radio/station.h"

namespace orvane::gui {
class ProgressDialog;
}
class wxWindow;

namespace orvane::radio::gui {

class StationDirectory {
public:
    // Dialogs open over `parent`, which must outlive this; fetches run
    // under `limits_for`'s limits for the public list and stop with `jobs`.
    StationDirectory(wxWindow* parent, player::AddressPlayer& player,
                     online::FetchLimitsFor limits_for, app::JobCancels& jobs);

    // The personal station dialog, modal.
    void open_personal();
    // The public directory (PUBLIC_RADIOS_URL).
    void open_public();
    // Loads the station directory at `url` behind "Cargando radios
    // públicas" (app-modal, its "Cancelar" stops the fetch) and shows it:
    // the no-station box when it is empty, else the directory dialog. One
    // at a time: a request while one loads is ignored.
    void request(const std::string& url);

private:
    void show(const std::vector<Station>& stations, orvane::gui::ProgressDialog* progress);
    void show_error(const std::string& error_msg, orvane::gui::ProgressDialog* progress);
    // The request ended; its loading dialog goes.
    void finish(orvane::gui::ProgressDialog* progress);

    wxWindow* parent_;
    player::AddressPlayer& player_;
    online::FetchLimitsFor limits_for_;
    app::JobCancels& jobs_;
    orvane::gui::WindowPoster<wxWindow> post_;
    // A fetch is under way: its progress dialog holds off input, yet a
    // shortcut may still be delivered again while it loads (as Windows does
    // when the dialog takes the focus), and that must start no second fetch.
    bool fetch_running_ = false;
};

}  // namespace orvane::radio::gui

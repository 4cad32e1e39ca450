/*
 * Shows what the user sees around loading the public stations: a loading dialog, then the
 * directory, a box for an empty result or a box with the error text. Each function stands alone
 * and keeps no state, so the caller decides their order.
 */
#include "radio/gui/public_directory_boxes.h"

#include <wx/progdlg.h>

#include "app/gui/stock_labels.h"
#include "app/gui/wx_text.h"
#include "radio/gui/public_radio_dialog.h"

namespace orvane::radio::gui {

using orvane::gui::utf8;

// The dialog is created on the heap and handed to the caller; nothing here destroys it.
wxProgressDialog* show_loading_dialog(wxWindow* parent) {
    return new wxProgressDialog(utf8("Cargando radios públicas"),
                                utf8("Por favor, espere mientras se sincroniza con el servidor..."),
                                100, parent, wxPD_APP_MODAL | wxPD_AUTO_HIDE);
}

void show_public_directory(MediaPlayerFrame& frame, const std::vector<Station>& stations) {
    if (stations.empty()) {
        orvane::gui::message_box(utf8("No se encontraron radios públicas en el servidor."),
                                 utf8("Información"));
        return;
    }
    PublicRadioDialog dlg(&frame, stations);
    dlg.ShowModal();
}

void show_fetch_error(const std::string& error_msg) {
    orvane::gui::message_box(orvane::gui::utf8("Error al cargar radios públicas: " + error_msg),
                             utf8("Error"));
}

}  // namespace orvane::radio::gui

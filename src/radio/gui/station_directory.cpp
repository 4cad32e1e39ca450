#include "radio/gui/public_directory_boxes.h"

#include <utility>

#include <wx/progdlg.h>

#include "app/gui/spanish_dialogs.h"
#include "app/gui/wx_text.h"
#include "radio/gui/public_radio_dialog.h"

namespace orvane::radio::gui {

using orvane::gui::utf8;

wxProgressDialog* show_loading_dialog(wxWindow* parent, std::stop_source cancel) {
    return new orvane::gui::ProgressDialog(
        utf8("Cargando radios públicas"),
        utf8("Por favor, espere mientras se sincroniza con el servidor..."), parent,
        wxPD_APP_MODAL | wxPD_AUTO_HIDE, std::move(cancel));
}

void show_public_directory(wxWindow& parent, player::gui::AddressPlayer& player,
                           const std::vector<Station>& stations) {
    if (stations.empty()) {
        orvane::gui::message_box(utf8("No se encontraron radios públicas en el servidor."),
                                 utf8("Información"));
        return;
    }
    PublicRadioDialog dlg(&parent, player, stations);
    dlg.ShowModal();
}

void show_fetch_error(const std::string& error_msg) {
    orvane::gui::message_box(orvane::gui::utf8("Error al cargar radios públicas: " + error_msg),
                             utf8("Error"));
}

}  // namespace orvane::radio::gui

// What a request for the public station directory shows: the dialog that
// waits for the list, then the directory itself or the box that says why
// there is none.
#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "player/gui/player_ports.h"
#include "radio/station.h"

class wxProgressDialog;
class wxWindow;

namespace orvane::radio::gui {

// "Cargando radios públicas", shown at once over `parent`: app-modal, so no
// window takes input while the list loads, its bar never moved. Its
// "Cancelar" requests a stop on `cancel`. The request's result destroys it.
wxProgressDialog* show_loading_dialog(wxWindow* parent, std::stop_source cancel);

// The fetched list: the no-station box when it is empty, else the
// directory dialog over `parent`, modal, destroyed when it closes; a
// station chosen there is played by `player`.
void show_public_directory(wxWindow& parent, player::gui::AddressPlayer& player,
                           const std::vector<Station>& stations);

// The box that tells why the list could not be loaded.
void show_fetch_error(const std::string& error_msg);

}  // namespace orvane::radio::gui

/*
 * Shows the public stations in a list that narrows as the user types, and plays the one activated.
 * The full station list never changes after construction; each search rebuilds a vector of
 * positions into it, and the list control is refilled from both. Activating a row goes back
 * through those positions to find the address, so list and positions must be updated together.
 */
#include "radio/gui/public_radio_dialog.h"
#include "radio/gui/station_keys.h"

#include <utility>

#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>

#include "app/gui/program_icon.h"
#include "app/gui/theme.h"
#include "app/gui/wx_text.h"
#include "radio/gui/station_name_list.h"
#include "radio/public_list.h"

using orvane::gui::utf8;
using orvane::radio::Station;
namespace theme = orvane::gui::theme;

// The initialisers build on each other: all_radios takes the stations, lowered_names is made from
// it, and filtered_radios from that. Members are initialised in the order the header declares
// them, so that order must stay. The player is held by reference and must outlive the dialog.
PublicRadioDialog::PublicRadioDialog(wxWindow* parent, orvane::player::AddressPlayer& station_player,
                                     std::vector<Station> radios)
    : wxDialog(parent, wxID_ANY, utf8("Radios publicadas en Orvane Media Server"),
               wxDefaultPosition, FromDIP(wxSize(500, 500), parent)),
      player(station_player),
      all_radios(std::move(radios)),
      lowered_names(orvane::radio::lowered_names(all_radios)),
      filtered_radios(orvane::radio::filter_names(lowered_names, "")) {
    SetBackgroundColour(theme::window_background());
    orvane::gui::set_program_icons(*this);
    InitUI();
}

void PublicRadioDialog::InitUI() {
    orvane::radio::gui::close_on_escape(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* search_row = new wxBoxSizer(wxHORIZONTAL);
    auto* label = new wxStaticText(this, wxID_ANY, utf8("Buscar radio: "));
    label->SetForegroundColour(theme::text());
    search_row->Add(label, 0, wxCENTER | wxLEFT, FromDIP(5));
    search_ctrl = new wxSearchCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   wxTE_PROCESS_ENTER);
    search_ctrl->ShowCancelButton(true);
    // Its hint would otherwise come from the toolkit, in the user's language.
    search_ctrl->SetDescriptiveText("Buscar");
    search_row->Add(search_ctrl, 1, wxEXPAND | wxALL, FromDIP(5));
    sizer->Add(search_row, 0, wxEXPAND | wxALL, FromDIP(5));

    list = new StationNameList(this);
    list->InsertColumn(0, utf8("Nombre Emisora"), wxLIST_FORMAT_LEFT, FromDIP(460));
    list->SetBackgroundColour(theme::list_background());
    list->SetForegroundColour(theme::text());
    sizer->Add(list, 1, wxEXPAND | wxALL, FromDIP(10));

    SetSizer(sizer);
    // The first fill uses the filter result from the constructor, made with an empty search text.
    PopulateList();

    search_ctrl->Bind(wxEVT_TEXT, &PublicRadioDialog::OnSearch, this);
    search_ctrl->Bind(wxEVT_SEARCHCTRL_CANCEL_BTN, &PublicRadioDialog::OnCancelSearch, this);
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &PublicRadioDialog::OnSelect, this);
}

void PublicRadioDialog::PopulateList() { list->show(all_radios, filtered_radios); }

void PublicRadioDialog::filter() {
    // Each search starts again from all the names, not from the last result, so deleting a letter
    // brings stations back.
    filtered_radios =
        orvane::radio::filter_names(lowered_names, orvane::gui::to_utf8(search_ctrl->GetValue()));
    PopulateList();
}

void PublicRadioDialog::OnSearch(wxCommandEvent&) { filter(); }

void PublicRadioDialog::OnCancelSearch(wxCommandEvent&) {
    // ChangeValue sends no text event, unlike SetValue, so the filter is run by hand, once.
    search_ctrl->ChangeValue(wxEmptyString);
    filter();
}

void PublicRadioDialog::OnSelect(wxListEvent& event) {
    const long row = event.GetIndex();
    if (row < 0 || static_cast<std::size_t>(row) >= filtered_radios.size()) return;
    // The row is a position in the filtered list: with filtered_radios {2, 7}, row 1 plays
    // all_radios[7].
    player.play_address(all_radios[filtered_radios[static_cast<std::size_t>(row)]].url);
    Close();
}

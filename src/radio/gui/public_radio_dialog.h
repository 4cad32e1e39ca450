// The public station directory: the stations fetched from the server,
// searchable by name; activating one plays it in the main window.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "player/address_player.h"
#include "radio/station.h"

class StationNameList;
class wxCommandEvent;
class wxListEvent;
class wxSearchCtrl;

class PublicRadioDialog : public wxDialog {
public:
    // Over `parent`; a station chosen is played by `player`.
    PublicRadioDialog(wxWindow* parent, orvane::player::AddressPlayer& player,
                      std::vector<orvane::radio::Station> radios);

    void OnSearch(wxCommandEvent& event);
    void OnCancelSearch(wxCommandEvent& event);
    // Starts the station of the activated row.
    void OnSelect(wxListEvent& event);

    // Read by tests.
    wxSearchCtrl* get_search_ctrl() const { return search_ctrl; }
    StationNameList* get_list() const { return list; }
    const std::vector<orvane::radio::Station>& get_all_radios() const { return all_radios; }
    const std::vector<std::size_t>& get_filtered_radios() const { return filtered_radios; }

private:
    void InitUI();
    void PopulateList();
    void filter();

    orvane::player::AddressPlayer& player;
    const std::vector<orvane::radio::Station> all_radios;
    // Each station's name lower-cased once, so a keystroke only scans.
    const std::vector<std::string> lowered_names;
    // The matching stations as positions in all_radios, in its order; row i
    // of the list shows all_radios[filtered_radios[i]].
    std::vector<std::size_t> filtered_radios;
    wxSearchCtrl* search_ctrl = nullptr;
    StationNameList* list = nullptr;
};

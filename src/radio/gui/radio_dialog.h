// The personal station dialog: the list kept in "radios.json", edited and
// played from here.
#pragma once

#include <string>
#include <vector>

#include <wx/dialog.h>

#include "player/address_player.h"
#include "radio/gui/station_record_list.h"
#include "radio/service/station_store.h"

class wxButton;
class wxKeyEvent;
class wxListCtrl;
class wxListEvent;

class RadioDialog : public wxDialog {
public:
    // Over `parent`; a station chosen is played by `player`.
    RadioDialog(wxWindow* parent, orvane::player::AddressPlayer& player);

    void OnAdd();
    void OnModify();
    void OnDelete();
    // Starts the activated row's station.
    void OnSelect(wxListEvent& event);
    // Enter starts the selected row's station; other keys go on to the list.
    void OnChar(wxKeyEvent& event);

    // Read by tests.
    wxListCtrl* get_list() const { return list; }
    wxButton* get_add_btn() const { return add_btn; }
    wxButton* get_mod_btn() const { return mod_btn; }
    wxButton* get_del_btn() const { return del_btn; }
    const std::string& get_radio_file() const { return store.file_path(); }
    const std::vector<orvane::radio::StationRecord>& get_radios() const { return radios; }

private:
    void InitUI();
    std::vector<orvane::radio::StationRecord> LoadRadios();
    void SaveRadios();
    void PopulateList();
    long first_selected() const;
    void start_station(long row);

    orvane::player::AddressPlayer& player;
    orvane::radio::StationStore store;
    std::vector<orvane::radio::StationRecord> radios;
    StationRecordList* list = nullptr;
    wxButton* add_btn = nullptr;
    wxButton* mod_btn = nullptr;
    wxButton* del_btn = nullptr;
    bool set_aside_told = false;
};

// The list of the personal station dialog: a virtual report list that draws
// each row's name and address on demand from the dialog's records, so a
// list of a million stations opens at once, with no row insertions.
#pragma once

#include <vector>

#include <wx/listctrl.h>

#include "radio/station_file.h"

class StationRecordList : public wxListCtrl {
public:
    explicit StationRecordList(wxWindow* parent);

    // Shows one row per record, column 0 the name and column 1 the address;
    // `records` must outlive the list or the next call. No row is selected
    // afterwards.
    void show(const std::vector<orvane::radio::StationRecord>& records);

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    const std::vector<orvane::radio::StationRecord>* records_ = nullptr;
};

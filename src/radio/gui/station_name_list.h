// The list of the public station directory: a virtual report list that
// draws each row's name on demand from the dialog's station lists, so a
// directory of tens of thousands of stations is shown and re-filtered at
// once, with no row insertions.
#pragma once

#include <cstddef>
#include <vector>

#include <wx/listctrl.h>

#include "radio/station.h"

class StationNameList : public wxListCtrl {
public:
    explicit StationNameList(wxWindow* parent);

    // Shows stations[rows[0]], stations[rows[1]], ...; both vectors must
    // outlive the list or the next call. No row is selected afterwards.
    void show(const std::vector<orvane::radio::Station>& stations,
              const std::vector<std::size_t>& rows);

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    const std::vector<orvane::radio::Station>* stations_ = nullptr;
    const std::vector<std::size_t>* rows_ = nullptr;
};

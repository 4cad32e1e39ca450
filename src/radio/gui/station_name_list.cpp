/*
 * Holds only pointers to the caller's two vectors and reads them when the control asks for text,
 * so a change in their length needs another show() to correct the row count.
 */
#include "radio/gui/station_name_list.h"
#include "radio/gui/station_keys.h"
#include "app/gui/wx_text.h"

StationNameList::StationNameList(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_VIRTUAL) {
    orvane::radio::gui::select_with_arrows(this);
}

void StationNameList::show(const std::vector<orvane::radio::Station>& stations,
                           const std::vector<std::size_t>& rows) {
    stations_ = &stations;
    rows_ = &rows;
    // Dropping every row first also drops the selection and the focus.
    DeleteAllItems();
    SetItemCount(static_cast<long>(rows.size()));
    orvane::radio::gui::make_first_row_current(this);
    Refresh();
}

wxString StationNameList::OnGetItemText(long item, long column) const {
    // Only `item` is checked here: each value in the rows must already be a valid position in the
    // stations. With rows {4, 9}, item 1 shows station 9.
    if (column != 0 || !rows_ || item < 0 || static_cast<std::size_t>(item) >= rows_->size()) {
        return {};
    }
    return orvane::gui::utf8((*stations_)[(*rows_)[static_cast<std::size_t>(item)]].name);
}

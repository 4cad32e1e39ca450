/*
 * Row n is record n: the list points at the caller's vector and picks the record's name or address
 * by column when the control asks for text.
 */
#include "radio/gui/station_record_list.h"
#include "radio/gui/station_keys.h"
#include "app/gui/wx_text.h"

StationRecordList::StationRecordList(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_VIRTUAL) {
    orvane::radio::gui::select_with_arrows(this);
}

void StationRecordList::show(const std::vector<orvane::radio::StationRecord>& records) {
    records_ = &records;
    // Dropping every row first also drops the selection and the focus.
    DeleteAllItems();
    // The count is taken once, so records added later stay unseen until the next show().
    SetItemCount(static_cast<long>(records.size()));
    orvane::radio::gui::make_first_row_current(this);
    Refresh();
}

wxString StationRecordList::OnGetItemText(long item, long column) const {
    // Before the first show() there are no records to read, and the text is empty.
    if (!records_ || item < 0 || static_cast<std::size_t>(item) >= records_->size()) return {};
    const auto& station = (*records_)[static_cast<std::size_t>(item)].station;
    switch (column) {
        case 0: return orvane::gui::utf8(station.name);
        case 1: return orvane::gui::utf8(station.url);
        default: return {};
    }
}

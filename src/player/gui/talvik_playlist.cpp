#include "player/gui/talvik_playlist.h"

#include "app/utf8.h"
#include "player/display_name.h"
#include "app/gui/wx_text.h"

TalvikPlaylist::TalvikPlaylist(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_NONE | wxLC_VIRTUAL) {
    InsertColumn(0, "Nombre", wxLIST_FORMAT_LEFT, FromDIP(300));
    // The location travels with the row but is not shown.
    InsertColumn(1, "Ruta", wxLIST_FORMAT_LEFT, 0);
}

void TalvikPlaylist::add_item(const std::string& path) {
    names_.push_back(orvane::display_name(path));
    locations_.push_back(path);
    refresh_count();
}

void TalvikPlaylist::add_items(std::vector<std::string> paths) {
    if (paths.empty()) return;
    names_.reserve(names_.size() + paths.size());
    locations_.reserve(locations_.size() + paths.size());
    for (auto& p : paths) {
        names_.push_back(orvane::display_name(p));
        locations_.push_back(std::move(p));
    }
    refresh_count();
}

void TalvikPlaylist::clear() {
    names_.clear();
    locations_.clear();
    // A virtual list keeps its selection by row number; drop it with the
    // rows so a later list does not show a stale highlight.
    DeleteAllItems();
}

void TalvikPlaylist::refresh_count() {
    SetItemCount(count());
    Refresh();
}

void TalvikPlaylist::select_row(long row) {
    if (row < 0 || row >= count()) return;
    const long old = selected_row();
    if (old != -1 && old != row) SetItemState(old, 0, wxLIST_STATE_SELECTED);
    SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    EnsureVisible(row);
}

long TalvikPlaylist::selected_row() const {
    return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

wxString TalvikPlaylist::OnGetItemText(long item, long column) const {
    if (item < 0 || item >= count()) return {};
    const auto& text = column == 0 ? names_[static_cast<std::size_t>(item)]
                                   : locations_[static_cast<std::size_t>(item)];
    // Names from the file system need not be UTF-8, and one stray byte would
    // blank the whole text; dropping it would show another word.
    return orvane::gui::utf8(orvane::replace_invalid_utf8(text));
}

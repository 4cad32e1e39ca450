#include "player/gui/talvik_playlist.h"

#include "app/gui/theme.h"
#include "app/gui/wx_text.h"
#include "app/utf8.h"
#include "player/display_name.h"
#include "player/unplayable_entry.h"

TalvikPlaylist::TalvikPlaylist(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_NONE | wxLC_VIRTUAL) {
    InsertColumn(0, "Nombre", wxLIST_FORMAT_LEFT, FromDIP(300));
    // The location travels with the row but is not shown.
    InsertColumn(1, "Ruta", wxLIST_FORMAT_LEFT, 0);
    unplayable_attr_.SetTextColour(orvane::gui::theme::playlist_unplayable_text());
}

void TalvikPlaylist::add_item(const std::string& path) {
    names_.push_back(orvane::display_name(path));
    locations_.push_back(path);
    unplayable_.push_back(false);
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
    unplayable_.resize(locations_.size(), false);
    refresh_count();
}

void TalvikPlaylist::clear() {
    names_.clear();
    locations_.clear();
    unplayable_.clear();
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

void TalvikPlaylist::set_unplayable(long row, bool unplayable) {
    if (row < 0 || row >= count() || unplayable_[static_cast<std::size_t>(row)] == unplayable) {
        return;
    }
    unplayable_[static_cast<std::size_t>(row)] = unplayable;
    RefreshItem(row);
}

bool TalvikPlaylist::is_unplayable(long row) const {
    return row >= 0 && row < count() && unplayable_[static_cast<std::size_t>(row)];
}

wxString TalvikPlaylist::OnGetItemText(long item, long column) const {
    if (item < 0 || item >= count()) return {};
    const auto& text = column == 0 ? names_[static_cast<std::size_t>(item)]
                                   : locations_[static_cast<std::size_t>(item)];
    // Names from the file system need not be UTF-8, and one stray byte would
    // blank the whole text; dropping it would show another word.
    wxString shown = orvane::gui::utf8(orvane::replace_invalid_utf8(text));
    if (column == 0 && unplayable_[static_cast<std::size_t>(item)]) return marked_name(shown);
    return shown;
}

wxString TalvikPlaylist::marked_name(const wxString& name) const {
    const wxString mark = orvane::gui::utf8(orvane::player::UNPLAYABLE_MARK);
    const auto joined = [&](const wxString& n) { return n.empty() ? mark : n + " " + mark; };
    // The list draws a column's text clipped at its edge, less a margin on
    // each side.
    const int room = GetColumnWidth(0) - FromDIP(12);
    if (name.empty() || GetTextExtent(joined(name)).x <= room) return joined(name);
    const wxString ellipsis = orvane::gui::utf8("\u2026");
    // The longest start of the name that fits with the ellipsis and mark.
    size_t fits = 0, over = name.length();
    while (over - fits > 1) {
        const size_t mid = (fits + over) / 2;
        if (GetTextExtent(joined(name.Left(mid) + ellipsis)).x <= room) {
            fits = mid;
        } else {
            over = mid;
        }
    }
    return joined(name.Left(fits) + ellipsis);
}

wxItemAttr* TalvikPlaylist::OnGetItemAttr(long item) const {
    return is_unplayable(item) ? &unplayable_attr_ : nullptr;
}

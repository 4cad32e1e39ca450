// The playlist control. Its rows are the playlist: a virtual report list
// drawing its rows from the entries it owns, so that a folder of many
// thousands of files appears at once.
#pragma once

#include <string>
#include <vector>

#include <wx/listctrl.h>

#include "player/playlist_rows.h"

class TalvikPlaylist : public wxListCtrl, public orvane::player::PlaylistRows {
public:
    explicit TalvikPlaylist(wxWindow* parent);

    // Appends one row: the location's display name and the location as it
    // was given.
    void add_item(const std::string& path) override;
    // Appends many rows at once (a scanned folder).
    void add_items(std::vector<std::string> paths) override;
    // Deletes every row.
    void clear() override;

    long count() const override { return static_cast<long>(locations_.size()); }
    // The location of a row (its column 1); the row must exist.
    const std::string& location(long row) const override { return locations_.at(static_cast<std::size_t>(row)); }
    const std::string& name(long row) const { return names_.at(static_cast<std::size_t>(row)); }

    // A row that could not be played is drawn greyed, with a mark after its
    // name, until it plays; the rows keep their names and locations.
    void set_unplayable(long row, bool unplayable) override;
    bool is_unplayable(long row) const;

    // Makes the row the selected and focused one and scrolls it into view.
    void select_row(long row) override;
    long selected_row() const;

protected:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

private:
    void refresh_count();
    // The name with the mark after it, the name shortened so the mark
    // stays within the column.
    wxString marked_name(const wxString& name) const;

    std::vector<std::string> names_;
    std::vector<std::string> locations_;
    std::vector<bool> unplayable_;
    mutable wxItemAttr unplayable_attr_;
};

// The playlist control. Its rows are the playlist: a virtual report list
// drawing its rows from the entries it owns, so that a folder of many
// thousands of files appears at once.
#pragma once

#include <string>
#include <vector>

#include <wx/listctrl.h>

class TalvikPlaylist : public wxListCtrl {
public:
    explicit TalvikPlaylist(wxWindow* parent);

    // Appends one row: the location's display name and the location as it
    // was given.
    void add_item(const std::string& path);
    // Appends many rows at once (a scanned folder).
    void add_items(std::vector<std::string> paths);
    // Deletes every row.
    void clear();

    long count() const { return static_cast<long>(locations_.size()); }
    // The location of a row (its column 1); the row must exist.
    const std::string& location(long row) const { return locations_.at(static_cast<std::size_t>(row)); }
    const std::string& name(long row) const { return names_.at(static_cast<std::size_t>(row)); }

    // Makes the row the selected and focused one and scrolls it into view.
    void select_row(long row);
    long selected_row() const;

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    void refresh_count();

    std::vector<std::string> names_;
    std::vector<std::string> locations_;
};

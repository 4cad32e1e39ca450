// The playlist's rows as the playback rules use them: what the playlist
// control shows is exactly this list, so the rules and their tests work on
// it without a window.
#pragma once

#include <string>
#include <vector>

namespace orvane::player {

class PlaylistRows {
public:
    virtual long count() const = 0;
    // The location of a row as it was given; the row must exist.
    virtual const std::string& location(long row) const = 0;
    virtual void add_item(const std::string& location) = 0;
    // Many rows at once (a scanned folder).
    virtual void add_items(std::vector<std::string> locations) = 0;
    virtual void clear() = 0;
    // The row playing, shown as the selected one.
    virtual void select_row(long row) = 0;
    // A row that could not be played is shown so until it plays.
    virtual void set_unplayable(long row, bool unplayable) = 0;

protected:
    ~PlaylistRows() = default;
};

}  // namespace orvane::player

// Turning what the user names (folders, M3U lists, files) into playlist
// locations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/path_style.h"
#include "player/media_types.h"

namespace orvane {

// A list that cannot be opened or read; what() describes why.
struct M3uError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What one intake (the paths of one command line, one hand-off, one open
// command) may take in, so that no input freezes the window for long or
// fills the memory: twenty copies of "/" scan at most `max_scanned_entries`
// folder entries together and add at most `max_rows` rows.
struct IntakeLimits {
    std::size_t max_rows = 100'000;
    std::size_t max_scanned_entries = 400'000;
    // An M3U list larger than this is not read.
    std::uintmax_t max_list_bytes = 8u << 20;
};

// What is left of one intake's limits, shared by every path it takes in.
class IntakeBudget {
public:
    IntakeBudget() : IntakeBudget(IntakeLimits{}) {}
    explicit IntakeBudget(const IntakeLimits& limits)
        : limits_(limits), rows_left_(limits.max_rows), entries_left_(limits.max_scanned_entries) {}

    const IntakeLimits& limits() const { return limits_; }
    std::size_t rows_left() const { return rows_left_; }
    // Counts `n` rows added; no more than are left.
    void take_rows(std::size_t n) { rows_left_ -= n < rows_left_ ? n : rows_left_; }
    // Counts one folder entry looked at; false (and counted as cut) once
    // none is left.
    bool look_at_entry() {
        if (entries_left_ == 0) {
            scan_cut_ = true;
            return false;
        }
        --entries_left_;
        return true;
    }
    // Marks that rows were left out for want of room.
    void cut_rows() { rows_cut_ = true; }
    bool rows_cut() const { return rows_cut_; }
    bool scan_cut() const { return scan_cut_; }

private:
    IntakeLimits limits_;
    std::size_t rows_left_;
    std::size_t entries_left_;
    bool rows_cut_ = false;
    bool scan_cut_ = false;
};

// Every media file under `folder` at any depth, as full paths built from
// `folder` unchanged, sorted in code-point order. Folders that cannot be
// listed are skipped; links to folders are neither entered nor taken.
// Within `budget`: the walk stops once its entries are used up, and no more
// files are collected than it has rows left (it counts them as taken).
std::vector<std::string> scan_media_folder(const std::string& folder, PathStyle style,
                                           IntakeBudget& budget);
std::vector<std::string> scan_media_folder(const std::string& folder,
                                           PathStyle style = native_path_style());

// Hands the locations of an M3U list's text to `take` one by one, in order,
// until it returns false.
void for_each_m3u_location(std::string_view content, std::string_view list_path, PathStyle style,
                           const std::function<bool(std::string)>& take);

// The locations of an M3U list's text, in order. `list_path` gives the
// folder that relative lines are joined to.
std::vector<std::string> m3u_locations(std::string_view content, std::string_view list_path,
                                       PathStyle style = native_path_style());

// Reads the list at `path` and hands each location to `add` as it is read,
// as long as `budget` has rows left (each counted as taken). Throws M3uError
// when the file cannot be opened or read, is not a regular file (a FIFO, a
// device, a link to one) or is larger than the budget's list size.
void read_m3u(const std::string& path, const std::function<void(std::string)>& add, PathStyle style,
              IntakeBudget& budget);
void read_m3u(const std::string& path, const std::function<void(std::string)>& add,
              PathStyle style = native_path_style());

// Addresses and local paths. Two questions with one answer for every row a
// list gives:
// - An M3U line is an address, taken as it is, only when it begins with
//   "http://", "https://" or "ftp://", exactly these, in lower case. Any
//   other line that is not an absolute path, "HTTP://..." and "rtsp://..."
//   among them, is a name relative to the list's folder and is joined to
//   it, so its row starts with that folder.
// - A playlist location becomes an engine media by address when it starts
//   with a scheme of two or more characters followed by "://", whatever
//   the scheme (a station may be "rtsp://" or "mms://"); anything else is
//   a local path. One letter is a drive, never a scheme: "C://Music/a.mp3",
//   an absolute line of a Windows list, is a path.
// A row from a list is therefore an address exactly when its line was one.
bool m3u_line_is_address(std::string_view line);
bool is_stream_address(std::string_view location);

// Whether taking in `paths` reads nothing but their names: each is a stream
// address or a plain file (as `is_plain_file` finds it) that is not an M3U
// list, so there is no folder to walk and no list to read.
bool takes_in_by_name(const std::vector<std::string>& paths,
                      const std::function<bool(const std::string&)>& is_plain_file);

}  // namespace orvane

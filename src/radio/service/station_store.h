// "radios.json" in a folder: one opening's reading and its saves.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "radio/station_file.h"

namespace orvane::radio {

enum class StationFileState {
    missing,     // nothing at the path
    read,        // read as a station list
    recovered,   // torn by an interrupted rewrite; read from its recovery copy
    incomplete,  // read, but some of its items are no station and were left out
    unreadable,  // something is there that is not a station list
};

struct LoadedStations {
    std::vector<StationRecord> records;  // empty unless the file was read
    StationFileState state = StationFileState::missing;
    std::size_t left_out = 0;  // items that are no station (incomplete)
};

class StationStore {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // `now` dates the name under which an unreadable file is set aside.
    explicit StationStore(const std::string& folder, LineEnd line_end = native_line_end,
                          Clock now = std::chrono::system_clock::now);

    const std::string& file_path() const { return path_; }

    // Reads the file whole. Never throws: whatever cannot be read gives an
    // empty list, and the state says which case it was. Only a regular file
    // is read (a device or a FIFO in its place is unreadable), and only up
    // to max_station_file_bytes.
    LoadedStations load();

    // Makes `records`, the list as loaded with this opening's changes, the
    // file's content, and returns what the file then holds. A new file is
    // written beside it, flushed to disk and renamed over it, so an
    // interrupted save leaves the old file or the new one; where the folder
    // allows only a rewrite in place, the recovery copy (recovery_path) is
    // written and flushed first. When another window has saved the file
    // since this one read it, the two are merged, stations being whole
    // records: the file's list, less the stations this opening removed or
    // changed, with the changed ones in their places and the added ones at
    // the end. Saves of the program's processes take turns through a lock on
    // the folder (on Windows the file "radios.json.lock" in it). Before the
    // first save after a load that found the file unreadable, that file is
    // moved aside (see set_aside_path) instead of being overwritten; so is a
    // file read as incomplete, whose left-out items a save would lose.
    // Throws std::runtime_error (platform::SystemError included) whose
    // what() is the system's description; the file is then as it was.
    std::vector<StationRecord> save(const std::vector<StationRecord>& records);

    // "radios.json.copia": the flushed copy that a rewrite in place makes
    // first, read when the file itself cannot be.
    std::string recovery_path() const { return path_ + ".copia"; }

    // Where the file found unreadable or incomplete was moved, once it has
    // been.
    const std::optional<std::string>& set_aside_path() const { return set_aside_; }

private:
    void set_file_aside();

    std::string folder_;
    std::string path_;
    LineEnd line_end_;
    Clock now_;
    bool set_aside_pending_ = false;
    std::optional<std::string> set_aside_;
    // The list as last read or saved, and the file's bytes then (nothing:
    // there was no file): a file with other bytes was saved by another.
    std::vector<StationRecord> base_;
    std::optional<std::string> base_bytes_;
};

}  // namespace orvane::radio

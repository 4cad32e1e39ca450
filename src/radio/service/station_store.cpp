#include "radio/service/station_store.h"
#include "app/system_error_text.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "app/fs_text.h"
#include "app/paths.h"
#include "app/service/file_save.h"
#include "app/whole_file.h"
#include "platform/platform.h"

namespace orvane::radio {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what, const std::error_code& ec) {
    throw std::runtime_error(what + ": " + error_code_text(ec));
}

bool nothing_at(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() == fs::file_type::not_found;
}

std::string local_stamp(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    const std::tm tm = platform::local_time(t);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

}  // namespace

StationStore::StationStore(const std::string& folder, LineEnd line_end, Clock now)
    : folder_(folder),
      path_(data_file_path(folder, STATIONS_FILE_NAME)),
      line_end_(line_end),
      now_(std::move(now)) {}

namespace {

// The file's bytes, or nothing when it is no regular file, cannot be read
// or is larger than any station list that is read.
std::optional<std::string> read_whole(const fs::path& p) {
    try {
        return read_whole_file(from_path(p), max_station_file_bytes);
    } catch (const FileReadError&) {
        return std::nullopt;
    }
}

}  // namespace

namespace {

// The station list in `bytes`, or nothing when they hold none.
std::optional<StationFileContent> parse(const std::optional<std::string>& bytes) {
    if (!bytes) return std::nullopt;
    try {
        return read_station_file(*bytes);
    } catch (const std::exception&) {
        // A huge list may not fit in memory; like every other reading
        // failure it means "unreadable".
        return std::nullopt;
    }
}

std::optional<std::string> read_bytes(const fs::path& p) {
    try {
        return read_whole(p);
    } catch (const std::exception&) {
        return std::nullopt;  // the stream reports some read errors by throwing
    }
}

// `theirs` (the file as another window left it) with this opening's
// changes from `base` to `ours`: stations are whole records, so a removed
// one is removed where the file still has it, a changed one (removed and
// added in one step) takes its place, and added ones go to the end.
std::vector<StationRecord> merge(const std::vector<StationRecord>& base,
                                 const std::vector<StationRecord>& ours,
                                 std::vector<StationRecord> theirs) {
    std::vector<StationRecord> removed = base;
    std::vector<StationRecord> added;
    for (const auto& r : ours) {
        const auto it = std::find(removed.begin(), removed.end(), r);
        if (it != removed.end()) {
            removed.erase(it);
        } else {
            added.push_back(r);
        }
    }
    // A change keeps the number of stations: each removed one has its
    // replacement, in the same order.
    const bool changed_in_place = removed.size() == added.size();
    std::vector<bool> placed(added.size(), false);
    for (std::size_t i = 0; i < removed.size(); ++i) {
        const auto it = std::find(theirs.begin(), theirs.end(), removed[i]);
        if (it == theirs.end()) continue;  // already gone there
        if (changed_in_place) {
            *it = added[i];
            placed[i] = true;
        } else {
            theirs.erase(it);
        }
    }
    for (std::size_t i = 0; i < added.size(); ++i) {
        if (!placed[i]) theirs.push_back(added[i]);
    }
    return theirs;
}

}  // namespace

LoadedStations StationStore::load() {
    set_aside_pending_ = false;
    set_aside_.reset();
    base_.clear();
    base_bytes_.reset();
    const fs::path p = to_path(path_);
    if (nothing_at(p)) return {{}, StationFileState::missing, 0};

    base_bytes_ = read_bytes(p);
    std::optional<StationFileContent> content = parse(base_bytes_);
    if (!content) {
        // A rewrite in place that was interrupted: its copy, written and
        // flushed before the rewrite began, holds the whole list.
        const fs::path copy = to_path(recovery_path());
        std::optional<StationFileContent> recovered;
        if (!nothing_at(copy)) recovered = parse(read_bytes(copy));
        if (recovered && recovered->left_out == 0) {
            base_ = recovered->records;
            return {std::move(recovered->records), StationFileState::recovered, 0};
        }
        set_aside_pending_ = true;
        return {{}, StationFileState::unreadable, 0};
    }
    base_ = content->records;
    if (content->left_out > 0) {
        set_aside_pending_ = true;
        return {std::move(content->records), StationFileState::incomplete, content->left_out};
    }
    return {std::move(content->records), StationFileState::read, 0};
}

void StationStore::set_file_aside() {
    const fs::path p = to_path(path_);
    if (nothing_at(p)) return;  // gone since it was read: nothing to keep
    const std::string base = path_ + ".copia-" + local_stamp(now_());
    std::string aside = base;
    for (int n = 2; !nothing_at(to_path(aside)); ++n) {
        if (n > 10000) fail(base, std::make_error_code(std::errc::file_exists));
        aside = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    fs::rename(p, to_path(aside), ec);
    if (ec) fail(path_, ec);
    set_aside_ = aside;
}

std::vector<StationRecord> StationStore::save(const std::vector<StationRecord>& records) {
    // Another window's save waits here until this one has read, merged and
    // written. Where the lock cannot be taken (a folder that cannot be
    // opened, a lock file that cannot be made) saves take no turns.
    std::optional<platform::FolderLock> turn;
    try {
        turn.emplace(folder_, STATIONS_LOCK_NAME);
    } catch (const platform::FileError&) {
    }

    std::vector<StationRecord> result = records;
    if (set_aside_pending_) {
        set_file_aside();
        set_aside_pending_ = false;
    } else {
        const fs::path p = to_path(path_);
        const std::optional<std::string> now =
            nothing_at(p) ? std::nullopt : read_bytes(p);
        if (now != base_bytes_) {
            const auto theirs = parse(now);
            if (theirs && theirs->left_out == 0) {
                result = merge(base_, records, theirs->records);
            } else if (now) {
                // Saved by another as something this program cannot read
                // whole: kept aside, as an unreadable file is at the start.
                set_file_aside();
            }
        }
    }

    std::string bytes = write_station_file(result, line_end_);
    orvane::app::save_file(path_, bytes, recovery_path());
    base_ = result;
    base_bytes_ = std::move(bytes);
    return result;
}

}  // namespace orvane::radio

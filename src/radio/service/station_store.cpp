#include "radio/service/station_store.h"
#include "app/system_error_text.h"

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
    : path_(join_path(folder, STATIONS_FILE_NAME, native_path_style())), line_end_(line_end), now_(std::move(now)) {}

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

LoadedStations StationStore::load() {
    set_aside_pending_ = false;
    set_aside_.reset();
    const fs::path p = to_path(path_);
    if (nothing_at(p)) return {{}, StationFileState::missing, 0};

    std::optional<StationFileContent> content;
    try {
        if (const auto bytes = read_whole(p)) content = read_station_file(*bytes);
    } catch (const std::exception&) {
        // The stream reports some read errors by throwing, and a huge list
        // may not fit in memory; like every other reading failure it means
        // "unreadable".
    }
    if (!content) {
        set_aside_pending_ = true;
        return {{}, StationFileState::unreadable, 0};
    }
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

void StationStore::save(const std::vector<StationRecord>& records) {
    if (set_aside_pending_) {
        set_file_aside();
        set_aside_pending_ = false;
    }

    orvane::app::save_file(path_, write_station_file(records, line_end_));
}

}  // namespace orvane::radio

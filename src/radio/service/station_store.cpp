#include "radio/service/station_store.h"

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "app/fs_text.h"
#include "platform/platform.h"

namespace orvane::radio {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what, const std::error_code& ec) {
    throw std::runtime_error(what + ": " + ec.message());
}

// The reason a stream operation just failed, as the C library left it.
std::error_code last_stream_error(int fallback) {
    return std::error_code(errno != 0 ? errno : fallback, std::generic_category());
}

bool nothing_at(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() == fs::file_type::not_found;
}

std::string local_stamp(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Removes the half-made new file unless the save got as far as renaming it.
class NewFileGuard {
public:
    explicit NewFileGuard(fs::path p) : path_(std::move(p)) {}
    NewFileGuard(const NewFileGuard&) = delete;
    NewFileGuard& operator=(const NewFileGuard&) = delete;
    ~NewFileGuard() {
        // The save's own failure is what gets reported; a leftover new file
        // is harmless and is truncated by the next save.
        std::error_code ignored;
        if (armed_) fs::remove(path_, ignored);
    }
    void release() { armed_ = false; }

private:
    fs::path path_;
    bool armed_ = true;
};

}  // namespace

StationStore::StationStore(const std::string& folder, LineEnd line_end, Clock now)
    : path_(from_path(to_path(folder) / "radios.json")), line_end_(line_end), now_(std::move(now)) {}

LoadedStations StationStore::load() {
    set_aside_pending_ = false;
    set_aside_.reset();
    const fs::path p = to_path(path_);
    if (nothing_at(p)) return {{}, StationFileState::missing};

    std::optional<std::vector<StationRecord>> records;
    try {
        std::ifstream in(p, std::ios::binary);
        std::string bytes;
        if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.is_open() && !in.bad()) records = read_station_file(bytes);
    } catch (const std::exception&) {
        // The stream reports some read errors (a folder in the file's place)
        // by throwing; like every other reading failure it means "unreadable".
    }
    if (!records) {
        set_aside_pending_ = true;
        return {{}, StationFileState::unreadable};
    }
    return {std::move(*records), StationFileState::read};
}

void StationStore::set_unreadable_file_aside() {
    const fs::path p = to_path(path_);
    if (nothing_at(p)) return;  // gone since it was read: nothing to keep
    const std::string base = path_ + ".unreadable-" + local_stamp(now_());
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
        set_unreadable_file_aside();
        set_aside_pending_ = false;
    }

    // Through a link the file it points at is replaced, as a plain rewrite
    // would, and the link stays.
    fs::path target = to_path(path_);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path resolved = fs::canonical(target, ec);
        if (!ec) target = resolved;
    }
    const std::string target_text = from_path(target);
    // Renaming over the file needs only the folder's write access; a file
    // the user may not write (read-only, or another user's) must stay as it
    // is, as it would under a plain rewrite.
    if (fs::is_regular_file(fs::status(target, ec))) {
        errno = 0;
        std::ofstream probe(target, std::ios::binary | std::ios::app);
        if (!probe.is_open()) fail(target_text, last_stream_error(EACCES));
    }
    fs::path fresh = target;
    fresh += ".new";
    NewFileGuard guard(fresh);

    const std::string text = write_station_file(records, line_end_);
    errno = 0;
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) fail(target_text, last_stream_error(EIO));
    // A new file would otherwise take the default mode; keep the old one's.
    if (const auto st = fs::status(target, ec); !ec && fs::is_regular_file(st)) {
        fs::permissions(fresh, st.permissions(), fs::perm_options::replace, ec);
        if (ec) fail(target_text, ec);
    }
    errno = 0;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (out.fail()) fail(target_text, last_stream_error(EIO));

    platform::flush_file_to_disk(from_path(fresh));
    platform::replace_file(from_path(fresh), target_text);
    guard.release();
}

}  // namespace orvane::radio

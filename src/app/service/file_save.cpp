#include "app/service/file_save.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "app/fs_text.h"
#include "platform/platform.h"

namespace orvane::app {

namespace fs = std::filesystem;

namespace {

bool refused(const platform::FileError& e) {
    return e.failure == platform::FileFailure::no_access || e.failure == platform::FileFailure::exists;
}

// Removes the new file unless it got as far as being renamed.
class NewFileGuard {
public:
    explicit NewFileGuard(std::string p) : path_(std::move(p)) {}
    NewFileGuard(const NewFileGuard&) = delete;
    NewFileGuard& operator=(const NewFileGuard&) = delete;
    ~NewFileGuard() {
        // The save's own outcome is what counts; a leftover of a process
        // killed mid-save keeps its unique name and meets no later save.
        std::error_code ignored;
        if (armed_) fs::remove(to_path(path_), ignored);
    }
    void release() { armed_ = false; }

private:
    std::string path_;
    bool armed_ = true;
};

// A name beside `target` that no other save picks: 64 random bits.
std::string fresh_name(const std::string& target) {
    static constexpr char hex[] = "0123456789abcdef";
    std::random_device random;
    std::string name = target + ".new-";
    for (int i = 0; i < 4; ++i) {
        auto bits = random();
        for (int j = 0; j < 4; ++j, bits >>= 4) name += hex[bits & 0xf];
    }
    return name;
}

// The atomic route. False when the folder refuses it, so that only a
// rewrite in place is left; other failures throw.
bool replace_through_new_file(const std::string& target, std::string_view bytes, bool target_exists) {
    std::string fresh;
    for (int attempt = 0;; ++attempt) {
        fresh = fresh_name(target);
        try {
            platform::write_new_file(fresh, bytes, target_exists ? target : std::string());
            break;
        } catch (const platform::FileError& e) {
            // Taken (by chance, or planted): another name, never the one there.
            if (e.failure == platform::FileFailure::exists && attempt < 16) continue;
            if (refused(e)) return false;
            throw;
        }
    }
    NewFileGuard guard(fresh);
    try {
        platform::replace_file(fresh, target);
    } catch (const platform::FileError& e) {
        if (refused(e)) return false;
        throw;
    }
    guard.release();
    return true;
}

// Writes the recovery copy of a rewrite in place, flushed: a new file, or
// the regular file already there rewritten (a link there is not followed).
void write_recovery_copy(const std::string& copy, std::string_view bytes, const std::string& target) {
    try {
        try {
            platform::write_new_file(copy, bytes, target);
        } catch (const platform::FileError& e) {
            if (e.failure != platform::FileFailure::exists) throw;
            platform::rewrite_file_in_place(copy, bytes);
        }
    } catch (const platform::FileError& e) {
        throw platform::SystemError(copy + ": " + e.reason());
    }
}

}  // namespace

void save_file(const std::string& path, std::string_view bytes, const std::string& recovery_copy) {
    fs::path target = to_path(path);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path resolved = fs::canonical(target, ec);
        if (!ec) target = resolved;
    }
    const std::string target_text = from_path(target);
    try {
        const bool exists = fs::is_regular_file(fs::status(target, ec));
        // Renaming over the file needs only the folder's write access; a file
        // the user may not write (read-only, or another user's) must stay as
        // it is, as it would under a plain rewrite.
        if (exists) platform::check_file_writable(target_text);
        if (replace_through_new_file(target_text, bytes, exists)) {
            // A copy from an earlier rewrite in place no longer matches.
            if (!recovery_copy.empty()) fs::remove(to_path(recovery_copy), ec);
            return;
        }
        if (!exists) {
            // Nothing to rewrite in place: the folder's refusal is the reason.
            platform::write_new_file(target_text, bytes, {});
            return;
        }
        if (!recovery_copy.empty()) write_recovery_copy(recovery_copy, bytes, target_text);
        platform::rewrite_file_in_place(target_text, bytes);
    } catch (const platform::FileError& e) {
        throw platform::SystemError(target_text + ": " + e.reason());
    }
}

}  // namespace orvane::app

#include "app/service/file_save.h"

#include <filesystem>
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
        // The save's own outcome is what counts; a leftover is removed by the
        // next save before it makes its own.
        std::error_code ignored;
        if (armed_) fs::remove(to_path(path_), ignored);
    }
    void release() { armed_ = false; }

private:
    std::string path_;
    bool armed_ = true;
};

// The atomic route. False when the folder refuses it, so that only a
// rewrite in place is left; other failures throw.
bool replace_through_new_file(const std::string& target, std::string_view bytes, bool target_exists) {
    const std::string fresh = target + ".new";
    for (int attempt = 0;; ++attempt) {
        try {
            platform::write_new_file(fresh, bytes, target_exists ? target : std::string());
            break;
        } catch (const platform::FileError& e) {
            if (e.failure == platform::FileFailure::exists && attempt == 0) {
                // Left by an interrupted save, or planted: only the name goes,
                // never what a link there points at.
                std::error_code ec;
                fs::remove(to_path(fresh), ec);
                if (!ec) continue;
            }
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

}  // namespace

void save_file(const std::string& path, std::string_view bytes) {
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
        if (replace_through_new_file(target_text, bytes, exists)) return;
        if (!exists) {
            // Nothing to rewrite in place: the folder's refusal is the reason.
            platform::write_new_file(target_text, bytes, {});
            return;
        }
        platform::rewrite_file_in_place(target_text, bytes);
    } catch (const platform::FileError& e) {
        throw platform::SystemError(target_text + ": " + e.reason());
    }
}

}  // namespace orvane::app

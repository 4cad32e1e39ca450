// Files and folders of this user's alone in a shared place (the temporary
// folder), made so that nobody else can plant a name or a link there first.
// One source per system: private_files_posix.cpp, private_files_windows.cpp.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace orvane::platform {

// Makes a new folder named `path_prefix` followed by random characters that
// only this user can enter: mkdtemp on POSIX systems, which makes it with
// mode 0700 in one step; on Windows a name picked here and created only
// while free, the folder taking the access list of the user's own
// temporary folder. Never one that exists already. Returns its path, or
// nothing when every name tried was taken (Windows; mkdtemp reports that
// as a failure). Throws SystemError with the system's reason.
std::optional<std::string> make_private_dir(const std::string& path_prefix);

// The first folder, from `folder` up to the root, whose entries a user other
// than this one (or root) could rename or replace: one owned by another
// user, or writable by others (or by a group not this user's own) without
// the sticky bit, on POSIX systems, where `folder` is resolved through its
// links first. Nothing when there is none. Windows gives nothing: the
// user's own folders there are guarded by their access lists. Throws
// SystemError when `folder` cannot be looked at.
std::optional<std::string> folder_others_can_change(const std::string& folder);

// A file created by this process under a name that was free, and held open
// from then on, so that what is read back is what was written.
class HeldFile {
public:
    // Creates `path` for reading and writing, for this user only (mode 0600
    // on POSIX systems; on Windows the folder's access list, and the handle
    // not inherited by programs started). A name already taken, a link
    // included, is never opened. Throws FileError.
    explicit HeldFile(const std::string& path);
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile();

    // Appends `bytes`. Throws FileError.
    void write(std::string_view bytes);
    // Puts every byte written on disk. On Windows the handle is also closed,
    // so that another check can hold the file with writes denied; nothing
    // more can be written then. Throws FileError.
    void commit();
    // Hands the whole content to `block`, piece by piece from the start:
    // through the held handle on POSIX systems, read afresh by name on
    // Windows. Throws FileError.
    void read_all(const std::function<void(std::string_view)>& block) const;
    // False when the path no longer names the file held (POSIX systems; on
    // Windows, where an open file cannot be renamed away, always true).
    bool still_at_path() const;

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace orvane::platform

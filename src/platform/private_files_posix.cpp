// Private files and folders on POSIX systems (Linux, macOS).
#include "platform/private_files.h"
#include "app/system_error_text.h"

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_files.h"

namespace orvane::platform {

// Makes folders and files meant for the effective user alone, and finds the place on a path where
// another user could swap an entry. A HeldFile keeps one descriptor from its constructor to its
// destructor; writing, committing and reading back all go through it, so renaming or replacing the
// path does not change which file they touch. Only still_at_path looks the name up again. Failures
// throw with errno's text, except in still_at_path, where they count as false.
std::optional<std::string> make_private_dir(const std::string& path_prefix) {
    std::vector<char> name(path_prefix.begin(), path_prefix.end());
    // mkdtemp overwrites these six X's in place, hence the writable, null-terminated copy of the
    // prefix.
    for (char c : std::string_view("XXXXXX")) name.push_back(c);
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) throw SystemError(errno_text(errno));
    return std::string(name.data());
}

std::optional<std::string> folder_others_can_change(const std::string& folder) {
    char* resolved = ::realpath(folder.c_str(), nullptr);
    if (!resolved) throw SystemError(folder + ": " + std::strerror(errno));
    std::string path(resolved);
    std::free(resolved);
    const uid_t me = ::geteuid();
    const gid_t my_group = ::getegid();
    // Climbs one parent at a time: /home/a/b, /home/a, /home, then /. The resolved path is
    // absolute, so the loop always reaches the root.
    for (;;) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) throw SystemError(path + ": " + std::strerror(errno));
        const bool sticky = (st.st_mode & S_ISVTX) != 0;
        const bool foreign_owner = st.st_uid != me && st.st_uid != 0;
        const bool others_write = (st.st_mode & S_IWOTH) != 0 ||
                                  ((st.st_mode & S_IWGRP) != 0 && st.st_gid != my_group);
        // The sticky bit lets only an entry's owner, the folder's owner or root rename it: a
        // root-owned folder of mode 1777 passes, one of mode 0777 is returned.
        if (foreign_owner || (others_write && !sticky)) return path;
        if (path == "/") return std::nullopt;
        const std::size_t slash = path.rfind('/');
        // For "/tmp" the slash is at 0, and cutting there would leave an empty path instead of the
        // root.
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

HeldFile::HeldFile(const std::string& path) : path_(path) {
    // O_EXCL: a name someone put there first is never opened; O_NOFOLLOW:
    // nor a link.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) posix::throw_file_error(path_);
}

HeldFile::~HeldFile() {
    if (fd_ >= 0) ::close(fd_);
}

void HeldFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            posix::throw_file_error(path_);
        }
        // A write may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void HeldFile::commit() {
    if (::fsync(fd_) != 0) posix::throw_file_error(path_);
}

void HeldFile::read_all(const std::function<void(std::string_view)>& block) const {
    std::vector<char> buffer(64 * 1024);
    off_t offset = 0;
    for (;;) {
        // Reading at an explicit offset leaves the descriptor's own position alone, so a later
        // write still appends.
        const ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            posix::throw_file_error(path_);
        }
        if (n == 0) return;
        offset += n;
        // The view points into the buffer, which the next round overwrites; `block` must copy what
        // it wants to keep.
        block(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
}

bool HeldFile::still_at_path() const {
    struct stat held {};
    struct stat named {};
    // Device and inode together identify a file. lstat does not follow a link, so a link put at
    // the path counts as a different file even if it leads to the held one.
    return ::fstat(fd_, &held) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace orvane::platform

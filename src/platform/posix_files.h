// The file writing of platform.h for POSIX systems, shared by the Linux and
// macOS sources; each passes its own way of flushing a file to disk.
// Include only from a platform source.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "app/system_error_text.h"

namespace orvane::platform::posix {

using SyncFn = int (*)(int fd);

inline FileFailure failure_of(int err) {
    switch (err) {
        case EEXIST: return FileFailure::exists;
        case EACCES:
        case EPERM:
        case EROFS: return FileFailure::no_access;
        default: return FileFailure::other;
    }
}

[[noreturn]] inline void throw_file_error(const std::string& path, int err = errno) {
    throw FileError(path, errno_text(err), failure_of(err));
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, so that a failure of the close itself is seen.
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

inline void write_all_at(int fd, std::string_view bytes, const std::string& path) {
    off_t offset = 0;
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw_file_error(path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
}

inline void write_new_file(const std::string& path, std::string_view bytes, const std::string& mode_of,
                           SyncFn sync) {
    mode_t mode = 0666;  // narrowed by the umask, as any new file is
    bool keep_mode = false;
    struct stat old {};
    if (!mode_of.empty() && ::stat(mode_of.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
        keep_mode = true;
    }
    // O_EXCL also refuses a link at the name, dangling or not.
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd.get() < 0) throw_file_error(path);
    try {
        // The umask narrowed the mode given to open; the old file's is kept whole.
        if (keep_mode && ::fchmod(fd.get(), mode) != 0) throw_file_error(path);
        write_all_at(fd.get(), bytes, path);
        if (sync(fd.get()) != 0) throw_file_error(path);
        if (fd.close() != 0) throw_file_error(path);
    } catch (...) {
        // Made by this call alone (O_EXCL), so nobody else's file goes.
        ::unlink(path.c_str());
        throw;
    }
}

inline void rewrite_file_in_place(const std::string& path, std::string_view bytes, SyncFn sync) {
    // O_NONBLOCK: a FIFO put in the file's place must not hang the opening.
    Fd fd(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) throw_file_error(path);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw_file_error(path);
    if (!S_ISREG(st.st_mode)) throw_file_error(path, EINVAL);
    const auto size = static_cast<off_t>(bytes.size());
#ifdef __linux__
    // Reserving the room first turns a full disk into a failure before any
    // byte of the old content is overwritten. A file system without the call
    // just goes on.
    if (size > st.st_size) {
        const int rc = ::posix_fallocate(fd.get(), 0, size);
        if (rc != 0 && rc != EOPNOTSUPP && rc != EINVAL) throw_file_error(path, rc);
    }
#endif
    write_all_at(fd.get(), bytes, path);
    if (::ftruncate(fd.get(), size) != 0) throw_file_error(path);
    if (sync(fd.get()) != 0) throw_file_error(path);
    if (fd.close() != 0) throw_file_error(path);
}

inline void check_file_writable(const std::string& path) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) throw_file_error(path);
}

// Opens and locks the folder `path`; the descriptor holds the lock until it
// is closed.
inline int open_locked_folder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw_file_error(path);
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        ::close(fd);
        throw_file_error(path, err);
    }
    return fd;
}

}  // namespace orvane::platform::posix

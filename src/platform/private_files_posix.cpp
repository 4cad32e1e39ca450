// Private files and folders on POSIX systems (Linux, macOS).
#include "platform/private_files.h"
#include "app/system_error_text.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_files.h"

namespace orvane::platform {

std::optional<std::string> make_private_dir(const std::string& path_prefix) {
    std::vector<char> name(path_prefix.begin(), path_prefix.end());
    for (char c : std::string_view("XXXXXX")) name.push_back(c);
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) throw SystemError(errno_text(errno));
    return std::string(name.data());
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
        const ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            posix::throw_file_error(path_);
        }
        if (n == 0) return;
        offset += n;
        block(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
}

bool HeldFile::still_at_path() const {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd_, &held) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace orvane::platform

// Private files and folders on Windows. The user's own temporary folder is
// closed to other users, and what is made in it inherits that access list.
#include "platform/private_files.h"
#include "app/system_error_text.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "platform/windows_text.h"

namespace orvane::platform {

namespace {

std::string random_suffix() {
    std::random_device rd;
    std::uniform_int_distribution<unsigned> nibble(0, 15);
    std::string out;
    for (int i = 0; i < 16; ++i) out += "0123456789abcdef"[nibble(rd)];
    return out;
}

// The C library's errno, as the other systems report it.
[[noreturn]] void throw_errno(const std::string& path, int err = errno) {
    throw FileError(path, std::generic_category().message(err),
                    err == EEXIST   ? FileFailure::exists
                    : err == EACCES ? FileFailure::no_access
                                    : FileFailure::other);
}

}  // namespace

std::optional<std::string> make_private_dir(const std::string& path_prefix) {
    namespace fs = std::filesystem;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string dir = path_prefix + random_suffix();
        std::error_code ec;
        // create_directory is false for any name that exists already (a
        // planted folder or link among them), so the folder is always new.
        if (!fs::create_directory(fs::path(widen(dir)), ec)) {
            if (ec) throw SystemError(error_code_text(ec));
            continue;
        }
        return dir;
    }
    return std::nullopt;
}

std::optional<std::string> folder_others_can_change(const std::string&) { return std::nullopt; }

HeldFile::HeldFile(const std::string& path) : path_(path) {
    fd_ = ::_wopen(widen(path).c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                   _S_IREAD | _S_IWRITE);
    if (fd_ < 0) throw_errno(path_);
}

HeldFile::~HeldFile() {
    if (fd_ >= 0) ::_close(fd_);
}

void HeldFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        if (fd_ < 0) throw_errno(path_, EBADF);
        const int n =
            ::_write(fd_, bytes.data(), static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30)));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw_errno(path_);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void HeldFile::commit() {
    if (fd_ < 0) return;
    if (::_commit(fd_) != 0) throw_errno(path_);
    ::_close(fd_);
    fd_ = -1;
}

void HeldFile::read_all(const std::function<void(std::string_view)>& block) const {
    std::vector<char> buffer(64 * 1024);
    const int fd = ::_wopen(widen(path_).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) throw_errno(path_);
    struct Closer {
        int fd;
        ~Closer() { ::_close(fd); }
    } closer{fd};
    for (;;) {
        const int n = ::_read(fd, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) throw_errno(path_);
        if (n == 0) return;
        block(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
}

bool HeldFile::still_at_path() const { return true; }

}  // namespace orvane::platform

#include "online/service/installer_download.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "app/fs_text.h"
#include "app/service/private_folder.h"
#include "online/update_rules.h"

namespace orvane::online {

namespace {

std::string errno_text(int err) { return std::generic_category().message(err); }

#ifdef _WIN32
int open_new_file(const std::filesystem::path& path) {
    // The user's own temporary folder: what lies in it carries the user's
    // access list, and no other user may enter it.
    return ::_wopen(path.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}
int write_some(int fd, const char* data, std::size_t size) {
    return ::_write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
void close_file(int fd) { ::_close(fd); }
#else
int open_new_file(const std::filesystem::path& path) {
    // O_EXCL: a name someone put there first is never opened; O_NOFOLLOW:
    // nor a link.
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}
ssize_t write_some(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
void close_file(int fd) { ::close(fd); }
#endif

// The installer file, written in whole blocks as the body arrives.
class BlockWriter {
public:
    BlockWriter(InstallerFile& file, const DownloadProgress& progress, std::int64_t total_length)
        : file_(file), progress_(progress), total_length_(total_length) {
        buffer_.reserve(DOWNLOAD_BLOCK_SIZE);
        progress_(0, DOWNLOAD_BLOCK_SIZE, total_length_);
    }

    void add(std::string_view data) {
        while (!data.empty()) {
            const std::size_t take = std::min<std::size_t>(
                data.size(), static_cast<std::size_t>(DOWNLOAD_BLOCK_SIZE) - buffer_.size());
            buffer_.append(data.substr(0, take));
            data.remove_prefix(take);
            if (buffer_.size() == DOWNLOAD_BLOCK_SIZE) write_block();
        }
    }

    void finish() {
        if (!buffer_.empty()) write_block();
        file_.finish();
    }

private:
    void write_block() {
        file_.write(buffer_);
        buffer_.clear();
        ++blocks_;
        progress_(blocks_, DOWNLOAD_BLOCK_SIZE, total_length_);
    }

    InstallerFile& file_;
    const DownloadProgress& progress_;
    std::int64_t total_length_;
    std::string buffer_;
    std::uint64_t blocks_ = 0;
};

}  // namespace

InstallerFile::InstallerFile(const std::string& temp_dir, const std::string& file_name) {
    // The name comes from the server: it must stay one name inside the new
    // folder (a drive-relative "C:x.exe" would leave it on Windows).
    const std::filesystem::path name = to_path(file_name);
    if (name.empty() || name.has_root_path() || name != name.filename() || name == "." ||
        name == "..") {
        throw std::runtime_error("el nombre del instalador no es válido: " + file_name);
    }
    folder_ = app::make_private_folder(temp_dir, "orvane-update-");
    path_ = from_path(to_path(folder_) / name);
    fd_ = open_new_file(to_path(path_));
    if (fd_ < 0) {
        const int err = errno;
        std::error_code ignored;  // the failure to report is the file's
        std::filesystem::remove(to_path(folder_), ignored);
        throw std::runtime_error("no se pudo crear " + path_ + ": " + errno_text(err));
    }
}

InstallerFile::~InstallerFile() {
    if (fd_ >= 0) close_file(fd_);
    if (kept_) return;
    // Best effort: there is no one left to tell, and the folder is ours.
    std::error_code ignored;
    std::filesystem::remove(to_path(path_), ignored);
    std::filesystem::remove(to_path(folder_), ignored);
}

void InstallerFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const auto n = fd_ >= 0 ? write_some(fd_, bytes.data(), bytes.size()) : -1;
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no se pudo escribir " + path_ + ": " + errno_text(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void InstallerFile::finish() {
#ifdef _WIN32
    if (fd_ >= 0 && ::_commit(fd_) != 0) {
        throw std::runtime_error("no se pudo escribir " + path_ + ": " + errno_text(errno));
    }
    if (fd_ >= 0) close_file(fd_);
    fd_ = -1;
#else
    if (::fsync(fd_) != 0) {
        throw std::runtime_error("no se pudo escribir " + path_ + ": " + errno_text(errno));
    }
#endif
}

void InstallerFile::read_all(const std::function<void(std::string_view)>& block) const {
    std::vector<char> buffer(64 * 1024);
#ifdef _WIN32
    const int fd = ::_wopen(to_path(path_).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) throw std::runtime_error("no se pudo leer " + path_ + ": " + errno_text(errno));
    struct Closer {
        int fd;
        ~Closer() { ::_close(fd); }
    } closer{fd};
    for (;;) {
        const int n = ::_read(fd, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) throw std::runtime_error("no se pudo leer " + path_ + ": " + errno_text(errno));
        if (n == 0) return;
        block(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
#else
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no se pudo leer " + path_ + ": " + errno_text(errno));
        }
        if (n == 0) return;
        offset += n;
        block(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
#endif
}

void InstallerFile::check_still_in_place() const {
#ifndef _WIN32
    struct stat held {};
    struct stat named {};
    if (::fstat(fd_, &held) != 0 || ::lstat(path_.c_str(), &named) != 0 ||
        held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
        throw std::runtime_error("el instalador ya no es el archivo descargado en " + path_);
    }
#endif
}

std::unique_ptr<InstallerFile> download_installer(const std::string& url,
                                                  const std::string& temp_dir,
                                                  const std::string& file_name,
                                                  const DownloadProgress& progress,
                                                  const FetchLimits& limits,
                                                  const StreamFetch& fetch) {
    std::unique_ptr<InstallerFile> file;
    std::optional<BlockWriter> writer;
    fetch(
        url, limits,
        [&](std::optional<std::uint64_t> length) {
            file = std::make_unique<InstallerFile>(temp_dir, file_name);
            const std::int64_t total =
                length && *length <= static_cast<std::uint64_t>(INT64_MAX)
                    ? static_cast<std::int64_t>(*length)
                    : -1;
            writer.emplace(*file, progress, total);
        },
        [&](std::string_view data) { writer->add(data); });
    if (!writer) throw std::runtime_error("la descarga terminó sin respuesta del servidor");
    writer->finish();
    return file;
}

}  // namespace orvane::online

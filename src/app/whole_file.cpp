/*
 * Reads a regular file into memory under a size limit and reports a refusal as a FileReadError
 * whose kind gives the cause. Both platform branches check the file type before reading and test
 * the limit after each chunk, so the content passes it by one chunk at most before the throw. The
 * POSIX branch checks the opened descriptor, not the path, so the file examined is the file read.
 */
#include "app/whole_file.h"
#include "app/system_error_text.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/fs_text.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvane {

namespace {

using Kind = FileReadError::Kind;

FileReadError too_large() { return {Kind::too_large, "el archivo supera el tamaño máximo"}; }
FileReadError not_regular() { return {Kind::not_regular, "no es un archivo normal"}; }
FileReadError failed(int err) {
    // ENOTDIR means that a parent in the path is not a folder, so nothing can exist there either.
    return {err == ENOENT || err == ENOTDIR ? Kind::missing : Kind::failed, errno_text(err)};
}

}  // namespace

std::string read_whole_file(const std::string& path, std::uintmax_t max_bytes) {
    std::string content;
    char chunk[1 << 16];
#ifdef _WIN32
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto status = fs::status(to_path(path), ec);
    // Tested before ec alone, because ec may be set for an absent path too, and that must count as
    // missing, not failed.
    if (status.type() == fs::file_type::not_found) {
        throw FileReadError(Kind::missing,
                            error_code_text(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory)));
    }
    if (ec) throw FileReadError(Kind::failed, error_code_text(ec));
    if (!fs::is_regular_file(status)) throw not_regular();
    errno = 0;
    std::ifstream in(to_path(path), std::ios::binary);
    if (!in) throw failed(errno);
    // Read through the stream itself: copying its buffer into another stream
    // would take a read error for the end of the file.
    while (in.read(chunk, sizeof chunk), in.gcount() > 0) {
        content.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (content.size() > max_bytes) throw too_large();
    }
    if (in.bad()) throw failed(errno);
#else
    // O_NONBLOCK lets the open of a FIFO return at once, so the type check below gets to refuse
    // it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw failed(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw failed(errno);
    if (!S_ISREG(st.st_mode)) throw not_regular();
    // Refuses before any memory is reserved for the content.
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) throw too_large();
    content.reserve(static_cast<std::size_t>(st.st_size));
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A signal interrupted the call before any data arrived; the read is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw failed(errno);
        if (n == 0) break;
        content.append(chunk, static_cast<std::size_t>(n));
        // Grown since it was looked at.
        if (content.size() > max_bytes) throw too_large();
    }
#endif
    return content;
}

}  // namespace orvane

// The standard streams on POSIX systems (Linux, macOS).
#include "platform/standard_output.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace orvane::platform {

void prepare_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null < 0) break;  // nothing better to offer
        if (null != fd) {
            ::dup2(null, fd);
            ::close(null);
        } else {
            // The descriptor is a standard one now and stays open across
            // the programs we start, as a standard stream does.
            ::fcntl(fd, F_SETFD, 0);
        }
    }
    ::signal(SIGPIPE, SIG_IGN);
}

void write_standard_output(std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // An output left non-blocking by whoever started us.
            pollfd p{STDOUT_FILENO, POLLOUT, 0};
            if (::poll(&p, 1, -1) < 0 && errno != EINTR) return;
        } else {
            return;
        }
    }
}

}  // namespace orvane::platform

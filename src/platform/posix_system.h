// What the Linux and macOS sources share beyond files: errors worded from
// errno, and the two ends of a connected socket, which each system then
// looks up its own way. Include only from a platform source.
#pragma once

#include <cerrno>
#include <string>

#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/platform.h"
#include "app/system_error_text.h"

namespace orvane::platform::posix {

[[noreturn]] inline void throw_errno(const std::string& what, int err = errno) {
    throw SystemError(what + ": " + errno_text(err));
}

struct SocketEnds {
    sockaddr_storage self{};
    sockaddr_storage peer{};
};

// The local and far addresses of the connected socket `fd`, which must be
// TCP over IP (the only kind whose owner the systems can be asked for).
inline SocketEnds tcp_socket_ends(int fd) {
    SocketEnds ends;
    socklen_t self_len = sizeof ends.self, peer_len = sizeof ends.peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ends.self), &self_len) != 0) {
        throw_errno("getsockname");
    }
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&ends.peer), &peer_len) != 0) {
        throw_errno("getpeername");
    }
    if (ends.self.ss_family != AF_INET && ends.self.ss_family != AF_INET6) {
        throw SystemError("el socket no es TCP sobre IP");
    }
    return ends;
}

}  // namespace orvane::platform::posix

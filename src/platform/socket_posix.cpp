// The loopback TCP calls of socket.h on POSIX systems (Linux, macOS).
#include "platform/socket.h"
#include "app/system_error_text.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace orvane::platform {

namespace {

// Wraps the system's socket calls for IPv4 loopback TCP, narrowing the integer handle back to a
// descriptor for each of them. A listening side opens, binds, listens and then accepts; a
// connecting side opens and connects. Calls that set a socket up, and the wait for readable
// sockets, throw through one helper, while accepting, sending and receiving sort errno into a
// SocketFailure, so the caller can tell a retry from a real failure. No state is kept between
// calls: whoever has the handle must close it.
int fd(SocketHandle s) { return static_cast<int>(s); }

// The default argument reads errno at the call, before building the message can change it.
[[noreturn]] void fail(const char* call, int err = errno) {
    throw SystemError(std::string(call) + ": " + errno_text(err));
}

// A receive that outlasts SO_RCVTIMEO also fails with EAGAIN, so a time-out and an empty
// non-blocking socket both come out as would_block.
SocketFailure failure_of(int err) {
    switch (err) {
        case EINTR: return SocketFailure::interrupted;
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        // Compiled only where the two values differ, since a repeated case label is an error.
        case EWOULDBLOCK:
#endif
            return SocketFailure::would_block;
        // Errors of a connection that was pending, which accept() hands on.
        case ECONNABORTED:
        case EPROTO:
        case ENETDOWN:
        case ENOPROTOOPT:
        case EHOSTDOWN:
        case EHOSTUNREACH:
        case ENETUNREACH:
#ifdef ENONET
        case ENONET:
#endif
            return SocketFailure::connection;
        default: return SocketFailure::other;
    }
}

void set_error(SocketError& error, int err) {
    error.failure = failure_of(err);
    error.text = errno_text(err);
}

// Port and address go in network byte order: port 8080 (0x1F90) is stored as the bytes 1F 90
// whatever the machine's own order.
sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

constexpr int send_flags() {
#ifdef MSG_NOSIGNAL
    // A peer that has gone must not end the process with SIGPIPE.
    return MSG_NOSIGNAL;
#else
    // Without the per-call flag, SIGPIPE has to be turned off on the socket itself, which
    // socket_open_tcp does where SO_NOSIGPIPE exists.
    return 0;
#endif
}

}  // namespace

SocketHandle socket_open_tcp() {
#ifdef SOCK_CLOEXEC
    // Setting close-on-exec in the same call leaves no moment in which another thread could start
    // a program that inherits the socket.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) fail("socket");
#else
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) fail("socket");
    ::fcntl(s, F_SETFD, FD_CLOEXEC);
#endif
#ifdef SO_NOSIGPIPE
    const int one = 1;
    ::setsockopt(s, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
    return s;
}

void socket_close(SocketHandle s) {
    if (::close(fd(s)) != 0) fail("close");
}

void socket_close_quietly(SocketHandle s) noexcept { ::close(fd(s)); }

void socket_bind_loopback(SocketHandle s, std::uint16_t port) {
    // A connection of an ended instance left in TIME-WAIT on the port must
    // not pass for a running instance. The option lets the bind over such
    // connections only: a socket that listens there still refuses it, and
    // one bound without the option (another program's) does too.
    const int reuse = 1;
    // Must come before bind, which is when the option is consulted.
    if (::setsockopt(fd(s), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0) fail("setsockopt");
    const sockaddr_in addr = loopback(port);
    if (::bind(fd(s), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) fail("bind");
}

void socket_listen(SocketHandle s, int backlog) {
    if (::listen(fd(s), backlog) != 0) fail("listen");
}

void socket_connect_loopback(SocketHandle s, std::uint16_t port) {
    const sockaddr_in addr = loopback(port);
    if (::connect(fd(s), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) fail("connect");
}

void socket_set_nonblocking(SocketHandle s) {
    const int flags = ::fcntl(fd(s), F_GETFL);
    // F_SETFL replaces the whole set of status flags, so the current ones are read first and kept.
    if (flags < 0 || ::fcntl(fd(s), F_SETFL, flags | O_NONBLOCK) != 0) fail("fcntl");
}

void socket_set_read_timeout(SocketHandle s, std::chrono::milliseconds timeout) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    // The remainder goes in as microseconds, which must stay below one million: 1500 ms becomes 1
    // s and 500000 µs. A time-out of zero means reads wait without limit.
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    if (::setsockopt(fd(s), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) fail("setsockopt");
}

void socket_shutdown_send(SocketHandle s) {
    if (::shutdown(fd(s), SHUT_WR) != 0) fail("shutdown");
}

void socket_set_abortive_close(SocketHandle s) noexcept {
    linger hard{};
    // Lingering switched on with a time of zero is what makes close drop unsent data and reset the
    // connection; a positive time would make it wait for delivery instead.
    hard.l_onoff = 1;
    hard.l_linger = 0;
    ::setsockopt(fd(s), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}

// After a bind to port 0 this is how to learn which port the system picked.
std::uint16_t socket_local_port(SocketHandle s) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(fd(s), reinterpret_cast<sockaddr*>(&addr), &len) != 0) fail("getsockname");
    return ntohs(addr.sin_port);
}

bool socket_half_close_keeps_peer_named() { return true; }

SocketHandle socket_accept(SocketHandle listener, SocketError& error) {
    // A connection does not take the listener's non-blocking mode here.
#ifdef SOCK_CLOEXEC
    const int s = ::accept4(fd(listener), nullptr, nullptr, SOCK_CLOEXEC);
#else
    const int s = ::accept(fd(listener), nullptr, nullptr);
    if (s >= 0) ::fcntl(s, F_SETFD, FD_CLOEXEC);
#endif
    if (s >= 0) return s;
    set_error(error, errno);
    return NO_SOCKET;
}

std::ptrdiff_t socket_send(SocketHandle s, const char* data, std::size_t size, SocketError& error) {
    // The count can be smaller than `size`; sending the remainder is left to the caller.
    const ssize_t n = ::send(fd(s), data, size, send_flags());
    if (n < 0) set_error(error, errno);
    return n;
}

std::ptrdiff_t socket_receive(SocketHandle s, char* buffer, std::size_t size, SocketError& error) {
    // Zero is not a failure: for a non-empty buffer it means the peer has finished sending, and
    // `error` is left untouched.
    const ssize_t n = ::recv(fd(s), buffer, size, 0);
    if (n < 0) set_error(error, errno);
    return n;
}

std::vector<bool> socket_wait_readable(const std::vector<SocketHandle>& sockets,
                                       std::chrono::milliseconds timeout) {
    std::vector<pollfd> fds(sockets.size());
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        fds[i].fd = fd(sockets[i]);
        fds[i].events = POLLIN;
    }
    int rc;
    do {
        // A negative time-out waits without limit, and zero only checks and returns at once.
        rc = ::poll(fds.data(), static_cast<nfds_t>(fds.size()), static_cast<int>(timeout.count()));
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) fail("poll");
    std::vector<bool> ready(sockets.size());
    // poll also reports hang-ups and errors that were not asked for, so any bit counts as ready
    // and the caller's next read or accept finds out which it was. After a time-out every flag is
    // false.
    for (std::size_t i = 0; i < fds.size(); ++i) ready[i] = fds[i].revents != 0;
    return ready;
}

}  // namespace orvane::platform

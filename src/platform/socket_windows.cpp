// The loopback TCP calls of socket.h on Windows (Winsock 2).
#include "platform/socket.h"

#include "app/system_error_text.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace orvane::platform {

namespace {

SOCKET native(SocketHandle s) { return static_cast<SOCKET>(s); }

std::string error_text(int err) { return windows_error_text(static_cast<unsigned long>(err)); }

[[noreturn]] void fail(const char* call, int err = WSAGetLastError()) {
    throw SystemError(std::string(call) + ": " + error_text(err));
}

SocketFailure failure_of(int err) {
    switch (err) {
        case WSAEINTR: return SocketFailure::interrupted;
        case WSAEWOULDBLOCK:
        case WSAETIMEDOUT: return SocketFailure::would_block;
        case WSAECONNRESET: return SocketFailure::connection;
        default: return SocketFailure::other;
    }
}

void set_error(SocketError& error, int err) {
    error.failure = failure_of(err);
    error.text = error_text(err);
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// Each socket holds its own share of the Winsock session, so the session
// lasts exactly as long as the sockets do.
void join_session() {
    WSADATA data;
    if (const int rc = WSAStartup(MAKEWORD(2, 2), &data); rc != 0) fail("WSAStartup", rc);
}

}  // namespace

SocketHandle socket_open_tcp() {
    join_session();
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        const int err = WSAGetLastError();
        WSACleanup();
        fail("socket", err);
    }
    return static_cast<SocketHandle>(s);
}

void socket_close(SocketHandle s) {
    const int rc = closesocket(native(s));
    const int err = WSAGetLastError();
    WSACleanup();
    if (rc != 0) fail("close", err);
}

void socket_close_quietly(SocketHandle s) noexcept {
    closesocket(native(s));
    WSACleanup();
}

void socket_bind_loopback(SocketHandle s, std::uint16_t port) {
    // Windows lets a later socket that asks for SO_REUSEADDR bind over ours;
    // exclusive use keeps the port ours alone, as it is elsewhere.
    const BOOL exclusive = TRUE;
    ::setsockopt(native(s), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
                 sizeof exclusive);
    const sockaddr_in addr = loopback(port);
    if (::bind(native(s), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) fail("bind");
}

void socket_listen(SocketHandle s, int backlog) {
    if (::listen(native(s), backlog) != 0) fail("listen");
    // A launch asks the system's connection table whose listener this is.
    // Wine names a listening socket's owner only once the process itself
    // holds the socket, which a query on it makes it do; on Windows the
    // query changes nothing, and its answer is not needed.
    u_long pending = 0;
    ::ioctlsocket(native(s), FIONREAD, &pending);
}

void socket_connect_loopback(SocketHandle s, std::uint16_t port) {
    const sockaddr_in addr = loopback(port);
    if (::connect(native(s), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) fail("connect");
}

void socket_set_nonblocking(SocketHandle s) {
    u_long on = 1;
    if (::ioctlsocket(native(s), FIONBIO, &on) != 0) fail("ioctlsocket");
}

void socket_set_read_timeout(SocketHandle s, std::chrono::milliseconds timeout) {
    const DWORD ms = static_cast<DWORD>(timeout.count());
    if (::setsockopt(native(s), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms) != 0) {
        fail("setsockopt");
    }
}

void socket_shutdown_send(SocketHandle s) {
    if (::shutdown(native(s), SD_SEND) != 0) fail("shutdown");
}

void socket_set_abortive_close(SocketHandle s) noexcept {
    linger hard{};
    hard.l_onoff = 1;
    hard.l_linger = 0;
    ::setsockopt(native(s), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
}

std::uint16_t socket_local_port(SocketHandle s) {
    sockaddr_in addr{};
    int len = sizeof addr;
    if (::getsockname(native(s), reinterpret_cast<sockaddr*>(&addr), &len) != 0) fail("getsockname");
    return ntohs(addr.sin_port);
}

bool socket_half_close_keeps_peer_named() { return false; }

SocketHandle socket_accept(SocketHandle listener, SocketError& error) {
    const SOCKET s = ::accept(native(listener), nullptr, nullptr);
    if (s == INVALID_SOCKET) {
        set_error(error, WSAGetLastError());
        return NO_SOCKET;
    }
    // The connection's share of the session; the accept itself proved that
    // the session is up, so this cannot fail for want of one.
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    // Windows hands the listener's non-blocking mode on; the connection's
    // own reads wait as everywhere else.
    u_long blocking = 0;
    ::ioctlsocket(s, FIONBIO, &blocking);
    return static_cast<SocketHandle>(s);
}

std::ptrdiff_t socket_send(SocketHandle s, const char* data, std::size_t size, SocketError& error) {
    const int n = ::send(native(s), data, static_cast<int>(size), 0);
    if (n == SOCKET_ERROR) set_error(error, WSAGetLastError());
    return n;
}

std::ptrdiff_t socket_receive(SocketHandle s, char* buffer, std::size_t size, SocketError& error) {
    const int n = ::recv(native(s), buffer, static_cast<int>(size), 0);
    if (n == SOCKET_ERROR) set_error(error, WSAGetLastError());
    return n;
}

std::vector<bool> socket_wait_readable(const std::vector<SocketHandle>& sockets,
                                       std::chrono::milliseconds timeout) {
    std::vector<WSAPOLLFD> fds(sockets.size());
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        fds[i].fd = native(sockets[i]);
        fds[i].events = POLLRDNORM;
    }
    if (::WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), static_cast<INT>(timeout.count())) < 0) {
        fail("WSAPoll");
    }
    std::vector<bool> ready(sockets.size());
    for (std::size_t i = 0; i < fds.size(); ++i) ready[i] = fds[i].revents != 0;
    return ready;
}

}  // namespace orvane::platform

#include "app/service/loopback_socket.h"

#include <cerrno>
#include <cstring>
#include <utility>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace orvane::app {

namespace {

#ifdef _WIN32
using NativeSocket = SOCKET;
constexpr std::intptr_t NO_SOCKET = static_cast<std::intptr_t>(INVALID_SOCKET);
int last_error() { return WSAGetLastError(); }
bool is_timeout(int err) { return err == WSAETIMEDOUT || err == WSAEWOULDBLOCK; }
bool is_nothing_waiting(int err) { return err == WSAEWOULDBLOCK; }
bool is_interrupted(int err) { return err == WSAEINTR; }
bool is_connection_failure(int err) { return err == WSAECONNRESET; }
std::string error_text(int err) {
    char* text = nullptr;
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(err), 0,
                                   reinterpret_cast<char*>(&text), 0, nullptr);
    std::string out = n && text ? std::string(text, n) : "error de socket " + std::to_string(err);
    if (text) LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    return out;
}
int close_native(NativeSocket s) { return closesocket(s); }
#else
using NativeSocket = int;
constexpr std::intptr_t NO_SOCKET = -1;
int last_error() { return errno; }
bool is_timeout(int err) { return err == EAGAIN || err == EWOULDBLOCK; }
bool is_nothing_waiting(int err) { return err == EAGAIN || err == EWOULDBLOCK; }
bool is_interrupted(int err) { return err == EINTR; }
// Errors of a connection that was pending, which accept() hands on.
bool is_connection_failure(int err) {
    return err == ECONNABORTED || err == EPROTO || err == ENETDOWN || err == ENOPROTOOPT ||
           err == EHOSTDOWN || err == EHOSTUNREACH || err == ENETUNREACH || err == ENONET;
}
std::string error_text(int err) { return std::strerror(err); }
int close_native(NativeSocket s) { return ::close(s); }
#endif

NativeSocket native(std::intptr_t handle) { return static_cast<NativeSocket>(handle); }

[[noreturn]] void fail(const char* call, int err = last_error()) {
    throw platform::SystemError(std::string(call) + ": " + error_text(err));
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

int send_flags() {
#ifdef MSG_NOSIGNAL
    // A peer that has gone must not end the process with SIGPIPE.
    return MSG_NOSIGNAL;
#else
    return 0;
#endif
}

}  // namespace

LoopbackSocket LoopbackSocket::open_tcp() {
#ifdef _WIN32
    WSADATA data;
    if (const int rc = WSAStartup(MAKEWORD(2, 2), &data); rc != 0) fail("WSAStartup", rc);
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        const int err = last_error();
        WSACleanup();
        fail("socket", err);
    }
    return LoopbackSocket(static_cast<std::intptr_t>(s));
#else
#ifdef SOCK_CLOEXEC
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
    return LoopbackSocket(s);
#endif
}

LoopbackSocket::LoopbackSocket(LoopbackSocket&& other) noexcept
    : handle_(std::exchange(other.handle_, NO_SOCKET)) {}

LoopbackSocket& LoopbackSocket::operator=(LoopbackSocket&& other) noexcept {
    if (this != &other) {
        release();
        handle_ = std::exchange(other.handle_, NO_SOCKET);
    }
    return *this;
}

LoopbackSocket::~LoopbackSocket() { release(); }

LoopbackSocket::operator bool() const { return handle_ != NO_SOCKET; }

void LoopbackSocket::release() noexcept {
    if (handle_ == NO_SOCKET) return;
    close_native(native(handle_));
    handle_ = NO_SOCKET;
#ifdef _WIN32
    WSACleanup();
#endif
}

void LoopbackSocket::bind(std::uint16_t port) {
    const sockaddr_in addr = loopback(port);
#ifdef _WIN32
    // Windows lets a later socket that asks for SO_REUSEADDR bind over ours;
    // exclusive use keeps the port ours alone, as it is elsewhere.
    const BOOL exclusive = TRUE;
    ::setsockopt(native(handle_), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                 reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
#else
    // A connection of an ended instance left in TIME-WAIT on the port must
    // not pass for a running instance. The option lets the bind over such
    // connections only: a socket that listens there still refuses it, and
    // one bound without the option (another program's) does too.
    const int reuse = 1;
    if (::setsockopt(native(handle_), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0) {
        fail("setsockopt");
    }
#endif
    if (::bind(native(handle_), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        fail("bind");
    }
}

void LoopbackSocket::listen(int backlog) {
    if (::listen(native(handle_), backlog) != 0) fail("listen");
#ifdef _WIN32
    // A launch asks the system's connection table whose listener this is.
    // Wine names a listening socket's owner only once the process itself
    // holds the socket, which a query on it makes it do; on Windows the
    // query changes nothing, and its answer is not needed.
    u_long pending = 0;
    ::ioctlsocket(native(handle_), FIONREAD, &pending);
#endif
}

LoopbackSocket LoopbackSocket::accept() {
    for (;;) {
#ifdef _WIN32
        const SOCKET s = ::accept(native(handle_), nullptr, nullptr);
        if (s != INVALID_SOCKET) {
            // Each socket holds its own share of the Winsock session.
            WSADATA data;
            WSAStartup(MAKEWORD(2, 2), &data);
            return LoopbackSocket(static_cast<std::intptr_t>(s));
        }
#else
#ifdef SOCK_CLOEXEC
        const int s = ::accept4(native(handle_), nullptr, nullptr, SOCK_CLOEXEC);
#else
        const int s = ::accept(native(handle_), nullptr, nullptr);
        if (s >= 0) ::fcntl(s, F_SETFD, FD_CLOEXEC);
#endif
        if (s >= 0) return LoopbackSocket(s);
#endif
        const int err = last_error();
        if (is_interrupted(err)) continue;
        if (is_connection_failure(err)) throw ConnectionError("accept: " + error_text(err));
        fail("accept", err);
    }
}

LoopbackSocket LoopbackSocket::accept_waiting() {
    for (;;) {
#ifdef _WIN32
        const SOCKET s = ::accept(native(handle_), nullptr, nullptr);
        if (s != INVALID_SOCKET) {
            WSADATA data;
            WSAStartup(MAKEWORD(2, 2), &data);
            // Windows hands the listener's non-blocking mode on; the
            // connection's own reads wait as everywhere else.
            u_long blocking = 0;
            ::ioctlsocket(s, FIONBIO, &blocking);
            return LoopbackSocket(static_cast<std::intptr_t>(s));
        }
#else
#ifdef SOCK_CLOEXEC
        const int s = ::accept4(native(handle_), nullptr, nullptr, SOCK_CLOEXEC);
#else
        const int s = ::accept(native(handle_), nullptr, nullptr);
        if (s >= 0) ::fcntl(s, F_SETFD, FD_CLOEXEC);
#endif
        if (s >= 0) return LoopbackSocket(s);
#endif
        const int err = last_error();
        if (is_interrupted(err)) continue;
        if (is_nothing_waiting(err)) return LoopbackSocket();
        if (is_connection_failure(err)) throw ConnectionError("accept: " + error_text(err));
        fail("accept", err);
    }
}

void LoopbackSocket::set_nonblocking() {
#ifdef _WIN32
    u_long on = 1;
    if (::ioctlsocket(native(handle_), FIONBIO, &on) != 0) fail("ioctlsocket");
#else
    const int flags = ::fcntl(native(handle_), F_GETFL);
    if (flags < 0 || ::fcntl(native(handle_), F_SETFL, flags | O_NONBLOCK) != 0) fail("fcntl");
#endif
}

std::vector<bool> LoopbackSocket::wait_readable(const std::vector<const LoopbackSocket*>& sockets,
                                                std::chrono::milliseconds timeout) {
#ifdef _WIN32
    std::vector<WSAPOLLFD> fds(sockets.size());
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        fds[i].fd = native(sockets[i]->handle_);
        fds[i].events = POLLRDNORM;
    }
    const int rc = ::WSAPoll(fds.data(), static_cast<ULONG>(fds.size()),
                             static_cast<INT>(timeout.count()));
    if (rc < 0) fail("WSAPoll");
#else
    std::vector<pollfd> fds(sockets.size());
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        fds[i].fd = native(sockets[i]->handle_);
        fds[i].events = POLLIN;
    }
    int rc;
    do {
        rc = ::poll(fds.data(), static_cast<nfds_t>(fds.size()), static_cast<int>(timeout.count()));
    } while (rc < 0 && is_interrupted(last_error()));
    if (rc < 0) fail("poll");
#endif
    std::vector<bool> ready(sockets.size());
    // An error or hang-up is something to read too: the read reports it.
    for (std::size_t i = 0; i < fds.size(); ++i) ready[i] = fds[i].revents != 0;
    return ready;
}

void LoopbackSocket::connect(std::uint16_t port) {
    const sockaddr_in addr = loopback(port);
    if (::connect(native(handle_), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        fail("connect");
    }
}

void LoopbackSocket::set_read_timeout(std::chrono::milliseconds timeout) {
#ifdef _WIN32
    const DWORD ms = static_cast<DWORD>(timeout.count());
    const int rc = ::setsockopt(native(handle_), SOL_SOCKET, SO_RCVTIMEO,
                                reinterpret_cast<const char*>(&ms), sizeof ms);
#else
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    const int rc = ::setsockopt(native(handle_), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
#endif
    if (rc != 0) fail("setsockopt");
}

std::size_t LoopbackSocket::send_once(std::string_view data) {
    for (;;) {
        const auto n = ::send(native(handle_), data.data(), static_cast<int>(data.size()), send_flags());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (!is_interrupted(last_error())) fail("send");
    }
}

std::string LoopbackSocket::receive_once(std::size_t max_bytes) {
    std::string buffer(max_bytes, '\0');
    for (;;) {
        const auto n = ::recv(native(handle_), buffer.data(), static_cast<int>(max_bytes), 0);
        if (n >= 0) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        const int err = last_error();
        if (is_interrupted(err)) continue;
        if (is_timeout(err)) throw ConnectionError("recv: la conexión no envió nada a tiempo");
        throw ConnectionError("recv: " + error_text(err));
    }
}

void LoopbackSocket::shutdown_send() {
#ifdef _WIN32
    const int how = SD_SEND;
#else
    const int how = SHUT_WR;
#endif
    if (::shutdown(native(handle_), how) != 0) fail("shutdown");
}

void LoopbackSocket::close() {
    const NativeSocket s = native(std::exchange(handle_, NO_SOCKET));
    const int rc = close_native(s);
    const int err = last_error();
#ifdef _WIN32
    WSACleanup();
#endif
    if (rc != 0) fail("close", err);
}

void LoopbackSocket::abort() noexcept {
    if (handle_ == NO_SOCKET) return;
    linger hard{};
    hard.l_onoff = 1;
    hard.l_linger = 0;
    ::setsockopt(native(handle_), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard),
                 sizeof hard);
    release();
}

std::uint16_t LoopbackSocket::local_port() const {
    sockaddr_in addr{};
#ifdef _WIN32
    int len = sizeof addr;
#else
    socklen_t len = sizeof addr;
#endif
    if (::getsockname(native(handle_), reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        fail("getsockname");
    }
    return ntohs(addr.sin_port);
}

}  // namespace orvane::app

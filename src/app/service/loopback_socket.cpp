/*
 * Keeps one platform socket handle in a move-only owner and turns the platform layer's results
 * into exceptions. A listening socket goes through open_tcp, bind and listen, then accept or
 * accept_waiting; a sending one through open_tcp, connect and send_once. Accepting, sending and
 * receiving start again when the system interrupts them. What goes wrong while receiving leaves as
 * ConnectionError, as does an accept failure that the platform lays to the connection, so a
 * listener can tell these from failures of its own socket.
 */
#include "app/service/loopback_socket.h"

#include <utility>

#include "platform/socket.h"

namespace orvane::app {

namespace {

using platform::NO_SOCKET;
using platform::SocketError;
using platform::SocketFailure;

[[noreturn]] void fail(const char* call, const SocketError& error) {
    throw platform::SystemError(std::string(call) + ": " + error.text);
}

}  // namespace

LoopbackSocket LoopbackSocket::open_tcp() { return LoopbackSocket(platform::socket_open_tcp()); }

LoopbackSocket::LoopbackSocket(LoopbackSocket&& other) noexcept
    : handle_(std::exchange(other.handle_, NO_SOCKET)) {}

LoopbackSocket& LoopbackSocket::operator=(LoopbackSocket&& other) noexcept {
    // Without this test a self-move would close the very handle that is to be kept.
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
    // The handle is cleared as it is passed on, so a later release() finds NO_SOCKET and does not
    // close the same number twice.
    platform::socket_close_quietly(std::exchange(handle_, NO_SOCKET));
}

void LoopbackSocket::bind(std::uint16_t port) { platform::socket_bind_loopback(handle_, port); }

void LoopbackSocket::listen(int backlog) { platform::socket_listen(handle_, backlog); }

LoopbackSocket LoopbackSocket::accept() { return accept_next(false); }

LoopbackSocket LoopbackSocket::accept_waiting() { return accept_next(true); }

LoopbackSocket LoopbackSocket::accept_next(bool empty_when_none) {
    for (;;) {
        SocketError error;
        const platform::SocketHandle s = platform::socket_accept(handle_, error);
        if (s != NO_SOCKET) return LoopbackSocket(s);
        if (error.failure == SocketFailure::interrupted) continue;
        // Only accept_waiting() takes an empty queue as an answer; under accept() the same
        // would_block goes on to fail() as a plain SystemError.
        if (empty_when_none && error.failure == SocketFailure::would_block) return LoopbackSocket();
        if (error.failure == SocketFailure::connection) throw ConnectionError("accept: " + error.text);
        fail("accept", error);
    }
}

void LoopbackSocket::set_nonblocking() { platform::socket_set_nonblocking(handle_); }

std::vector<bool> LoopbackSocket::wait_readable(const std::vector<const LoopbackSocket*>& sockets,
                                                std::chrono::milliseconds timeout) {
    std::vector<platform::SocketHandle> handles;
    handles.reserve(sockets.size());
    // Handles go in the order of `sockets`, which is what lets the caller match the flags by
    // index. Each pointer is dereferenced, so none may be null.
    for (const LoopbackSocket* s : sockets) handles.push_back(s->handle_);
    // An error or hang-up is something to read too: the read reports it.
    return platform::socket_wait_readable(handles, timeout);
}

void LoopbackSocket::connect(std::uint16_t port) { platform::socket_connect_loopback(handle_, port); }

void LoopbackSocket::set_read_timeout(std::chrono::milliseconds timeout) {
    platform::socket_set_read_timeout(handle_, timeout);
}

std::size_t LoopbackSocket::send_once(std::string_view data) {
    for (;;) {
        SocketError error;
        const auto n = platform::socket_send(handle_, data.data(), data.size(), error);
        // This can be less than data.size(); sending the rest is up to the caller.
        if (n >= 0) return static_cast<std::size_t>(n);
        if (error.failure != SocketFailure::interrupted) fail("send", error);
    }
}

std::string LoopbackSocket::receive_once(std::size_t max_bytes) {
    // The full `max_bytes` is allocated before the read and cut to what came: with a limit of 4096
    // and 10 bytes received, the string ends with size 10.
    std::string buffer(max_bytes, '\0');
    for (;;) {
        SocketError error;
        const auto n = platform::socket_receive(handle_, buffer.data(), max_bytes, error);
        if (n >= 0) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        if (error.failure == SocketFailure::interrupted) continue;
        // This is how a passed read time-out shows itself. A non-blocking socket with nothing to
        // read gets the same message without having waited.
        if (error.failure == SocketFailure::would_block) {
            throw ConnectionError("recv: la conexión no envió nada a tiempo");
        }
        throw ConnectionError("recv: " + error.text);
    }
}

void LoopbackSocket::shutdown_send() { platform::socket_shutdown_send(handle_); }

// The object gives up the handle before the close is tried, so if that throws, the destructor does
// not close it again.
void LoopbackSocket::close() { platform::socket_close(std::exchange(handle_, NO_SOCKET)); }

void LoopbackSocket::abort() noexcept {
    if (handle_ == NO_SOCKET) return;
    // This has to come before release(): it only sets how the coming close will behave.
    platform::socket_set_abortive_close(handle_);
    release();
}

std::uint16_t LoopbackSocket::local_port() const { return platform::socket_local_port(handle_); }

bool LoopbackSocket::half_close_keeps_peer_named() { return platform::socket_half_close_keeps_peer_named(); }

}  // namespace orvane::app

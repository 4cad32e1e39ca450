// The system's TCP calls on the IPv4 loopback address, behind one interface.
// One source per system implements it: socket_posix.cpp (Linux, macOS) and
// socket_windows.cpp. A handle is the system's own socket, held as an
// integer; app::LoopbackSocket owns it and decides what each failure means.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace orvane::platform {

using SocketHandle = std::intptr_t;
// No socket: -1 is both POSIX's and Windows' INVALID_SOCKET as an integer.
inline constexpr SocketHandle NO_SOCKET = -1;

// What a failed call of the kind the caller tells apart meant.
enum class SocketFailure {
    interrupted,  // a signal came first: the same call again
    would_block,  // nothing there yet on a non-blocking socket, or a read
                  // that waited out its time-out
    connection,   // a connection that was pending failed before it was taken
    other,
};

struct SocketError {
    SocketFailure failure = SocketFailure::other;
    std::string text;  // the system's description
};

// The calls below throw SystemError "{call}: {system's text}" when they fail.

// A new IPv4 TCP socket, not inherited by started programs and never raising
// SIGPIPE. On Windows each socket holds its own share of the Winsock session,
// given back by socket_close.
SocketHandle socket_open_tcp();
// Closes the handle, which is gone whatever the result.
void socket_close(SocketHandle s);
void socket_close_quietly(SocketHandle s) noexcept;
// Binds 127.0.0.1:port so that no other socket can share the address:
// outside Windows passing over connections of an earlier run that are only
// waiting to expire; on Windows asking for the address exclusively.
void socket_bind_loopback(SocketHandle s, std::uint16_t port);
void socket_listen(SocketHandle s, int backlog);
void socket_connect_loopback(SocketHandle s, std::uint16_t port);
void socket_set_nonblocking(SocketHandle s);
void socket_set_read_timeout(SocketHandle s, std::chrono::milliseconds timeout);
void socket_shutdown_send(SocketHandle s);
// Makes the next close a reset, leaving no lingering connection behind.
void socket_set_abortive_close(SocketHandle s) noexcept;
std::uint16_t socket_local_port(SocketHandle s);
// Waits until one of `sockets` has something to read (a connection, bytes,
// the end of the stream, an error) or `timeout` has passed (negative: no
// limit). Returns one flag per socket, in order.
std::vector<bool> socket_wait_readable(const std::vector<SocketHandle>& sockets,
                                       std::chrono::milliseconds timeout);

// Whether the system's connection table still names the owner of a
// connection whose sender has half-closed it (Wine leaves such a connection
// out, or lists it with a wrong port), so a sender that wants to be named
// keeps its sending side open there.
bool socket_half_close_keeps_peer_named();

// The calls below report a failure in `error` rather than throwing.

// The next connection on a listener, blocking as the listener does; the
// connection itself always blocks and is not inherited. NO_SOCKET on
// failure.
SocketHandle socket_accept(SocketHandle listener, SocketError& error);
// One write or read; the count, or -1 on failure.
std::ptrdiff_t socket_send(SocketHandle s, const char* data, std::size_t size, SocketError& error);
std::ptrdiff_t socket_receive(SocketHandle s, char* buffer, std::size_t size, SocketError& error);

}  // namespace orvane::platform

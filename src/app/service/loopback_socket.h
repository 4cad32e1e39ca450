// A TCP socket on the IPv4 loopback address, closed when the object goes.
// The single-instance probe, forward and listener are built on it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace orvane::app {

// A failure that belongs to one accepted connection rather than to the
// socket that accepted it.
struct ConnectionError : platform::SystemError {
    using platform::SystemError::SystemError;
};

class LoopbackSocket {
public:
    // A new IPv4 TCP socket. Throws platform::SystemError.
    static LoopbackSocket open_tcp();

    LoopbackSocket() = default;
    LoopbackSocket(LoopbackSocket&& other) noexcept;
    LoopbackSocket& operator=(LoopbackSocket&& other) noexcept;
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;
    ~LoopbackSocket();

    explicit operator bool() const;
    std::intptr_t handle() const { return handle_; }

    // The calls below throw platform::SystemError with the system's text.

    // Binds 127.0.0.1:port so that no other socket can share the address.
    // Outside Windows it passes over connections of an earlier run that are
    // only waiting to expire (SO_REUSEADDR there never admits a second live
    // listener); Windows asks for the address exclusively.
    void bind(std::uint16_t port);
    void listen(int backlog);
    // Waits for the next connection. A failure of that connection alone
    // (reset before it was taken) throws ConnectionError.
    LoopbackSocket accept();
    // On a non-blocking listener: the next waiting connection, or an empty
    // socket when none waits. Throws as accept() does.
    LoopbackSocket accept_waiting();
    void set_nonblocking();
    void connect(std::uint16_t port);
    void set_read_timeout(std::chrono::milliseconds timeout);
    // One write; returns how much of `data` the system took.
    std::size_t send_once(std::string_view data);
    // One read of at most `max_bytes`: what has arrived once at least one
    // byte or the end of the stream is there (then empty). A read time-out
    // throws ConnectionError.
    std::string receive_once(std::size_t max_bytes);
    void shutdown_send();
    // Closes and reports a failure of the close itself.
    void close();
    // Closes at once with a reset, so that the local address is left with
    // no lingering connection that would keep it from being bound again.
    void abort() noexcept;
    std::uint16_t local_port() const;

    // Waits until one of `sockets` has something to read (a connection to
    // accept, bytes, or the end of the stream), or `timeout` has passed.
    // Returns one flag per socket, in order. Throws platform::SystemError.
    static std::vector<bool> wait_readable(const std::vector<const LoopbackSocket*>& sockets,
                                           std::chrono::milliseconds timeout);

    // Whether a sender that half-closes its connection can still be named
    // by the listener's side (peer_is_same_user); where not, a sender that
    // wants to be named keeps its sending side open.
    static bool half_close_keeps_peer_named();

private:
    explicit LoopbackSocket(std::intptr_t handle) : handle_(handle) {}
    // accept() and accept_waiting(): with `empty_when_none`, nothing
    // waiting on a non-blocking listener gives an empty socket.
    LoopbackSocket accept_next(bool empty_when_none);
    void release() noexcept;

    std::intptr_t handle_ = -1;
};

}  // namespace orvane::app

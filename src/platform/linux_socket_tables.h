// Reading the kernel's socket tables on Linux: the socket-diagnostics reply
// and the text of /proc/net/tcp. Kept apart from the calls that fetch them
// so that any bytes can be fed to them (fuzz/fuzz_socket_tables.cpp).
// Defined in platform_linux.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string_view>

namespace orvane::platform {

// The owner of a socket as the kernel reports it. A socket that no process
// holds any more (closed, lingering in its closing states) has inode 0 and
// reports uid 0 whoever made it, so its owner is unknown.
struct SocketOwner {
    unsigned long uid = 0;
    unsigned long inode = 0;
};

// The owner of the socket with these ports (network byte order) in a reply
// of `size` bytes to a socket-diagnostics request; `reply` is aligned as a
// netlink message header. Nothing when the reply names no such socket or
// reports another failure; throws SystemError when the kernel says there is
// no such socket.
std::optional<SocketOwner> owner_in_sock_diag_reply(const void* reply, std::size_t size,
                                                    std::uint16_t own_port,
                                                    std::uint16_t peer_port);

// The owner of the row of a /proc/net/tcp or tcp6 table whose local and
// remote addresses are these (in the table's hex form); nothing when no row
// has them.
std::optional<SocketOwner> owner_in_proc_net_table(std::istream& table,
                                                   std::string_view local_address,
                                                   std::string_view remote_address);

}  // namespace orvane::platform

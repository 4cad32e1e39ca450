// The kernel's socket tables as the hand-off listener reads them to name the
// user behind a connection: a socket-diagnostics reply and /proc/net/tcp.
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <linux/netlink.h>

#include "fuzz_check.h"
#include "platform/linux_socket_tables.h"
#include "platform/platform.h"

using namespace orvane::platform;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size < 4) return 0;
    const std::uint16_t own_port = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    const std::uint16_t peer_port = static_cast<std::uint16_t>(data[2] | data[3] << 8);
    data += 4;
    size -= 4;

    // The reply lands in a buffer aligned for a netlink header, as recv puts
    // it; an exact-size copy lets the sanitizer see any read past its end.
    std::vector<nlmsghdr> aligned((size + sizeof(nlmsghdr) - 1) / sizeof(nlmsghdr) + 1);
    std::memcpy(aligned.data(), data, size);
    try {
        (void)owner_in_sock_diag_reply(aligned.data(), size, own_port, peer_port);
    } catch (const SystemError&) {
    }

    const std::string text(orvane::fuzz::as_text(data, size));
    std::istringstream table(text);
    const auto owner = owner_in_proc_net_table(table, "0100007F:C357", "0100007F:9C40");
    // A row is found only where the table names both addresses.
    if (owner) {
        FUZZ_CHECK(text.find("0100007F:C357") != std::string::npos);
        FUZZ_CHECK(text.find("0100007F:9C40") != std::string::npos);
    }
    return 0;
}

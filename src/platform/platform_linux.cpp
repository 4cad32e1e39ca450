// Linux (and other POSIX systems with /proc) implementation of platform.h.
#include "platform/platform.h"
#include "app/system_error_text.h"
#include "platform/linux_socket_tables.h"
#include "platform/posix_files.h"
#include "platform/posix_system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvane::platform {

using posix::throw_errno;

std::string executable_path() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw SystemError("no se pudo leer /proc/self/exe: " + error_code_text(ec));
    return p.string();
}

std::string temp_dir() {
    std::error_code ec;
    auto p = std::filesystem::temp_directory_path(ec);
    if (ec) return "/tmp";
    return p.string();
}

void prepare_gui_backend() {
    // The engine draws into an X11 window; under Wayland GTK must use
    // XWayland for our windows to have one.
    if (get_env("WAYLAND_DISPLAY")) ::setenv("GDK_BACKEND", "x11", 1);
}

void flush_file_to_disk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw_errno(path);
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0) throw_errno(path, err);
}

void replace_file(const std::string& source, const std::string& target) {
    if (::rename(source.c_str(), target.c_str()) != 0) posix::throw_file_error(target);
    // Make the rename itself durable: sync the folder that holds the entry.
    auto dir = std::filesystem::path(target).parent_path();
    if (dir.empty()) dir = ".";
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void write_new_file(const std::string& path, std::string_view bytes, const std::string& mode_of) {
    posix::write_new_file(path, bytes, mode_of, ::fsync);
}

void rewrite_file_in_place(const std::string& path, std::string_view bytes) {
    posix::rewrite_file_in_place(path, bytes, ::fsync);
}

void open_with_default_app(const std::string& path) {
    const char* argv[] = {"xdg-open", path.c_str(), nullptr};
    pid_t child = 0;
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A new session so the opener outlives us and never shares our terminal.
    // SIGPIPE back to its default: we ignore it for ourselves only.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);
    const int rc = ::posix_spawnp(&child, "xdg-open", nullptr, &attr,
                                  const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) throw_errno("xdg-open", rc);
    // Reap it in the background so it never lingers as a zombie; we do not
    // wait for what it opens.
    std::thread([child] {
        int status = 0;
        ::waitpid(child, &status, 0);
    }).detach();
}

namespace {

// The socket whose own address is `self` and whose peer is `other`, looked up
// through the kernel's socket diagnostics. Nothing when the lookup itself is
// unavailable; throws SystemError when the kernel has no such socket.
std::optional<SocketOwner> owner_by_sock_diag(const sockaddr_storage& self,
                                              const sockaddr_storage& other) {
    posix::Fd nl(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (nl.get() < 0) return std::nullopt;
    timeval tv{1, 0};
    ::setsockopt(nl.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);

    struct {
        nlmsghdr header;
        inet_diag_req_v2 req;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.req.sdiag_family = static_cast<__u8>(self.ss_family);
    request.req.sdiag_protocol = IPPROTO_TCP;
    request.req.idiag_states = ~0u;
    request.req.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.req.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    if (self.ss_family == AF_INET) {
        const auto& s = reinterpret_cast<const sockaddr_in&>(self);
        const auto& o = reinterpret_cast<const sockaddr_in&>(other);
        request.req.id.idiag_sport = s.sin_port;
        request.req.id.idiag_dport = o.sin_port;
        std::memcpy(request.req.id.idiag_src, &s.sin_addr, sizeof s.sin_addr);
        std::memcpy(request.req.id.idiag_dst, &o.sin_addr, sizeof o.sin_addr);
    } else {
        const auto& s = reinterpret_cast<const sockaddr_in6&>(self);
        const auto& o = reinterpret_cast<const sockaddr_in6&>(other);
        request.req.id.idiag_sport = s.sin6_port;
        request.req.id.idiag_dport = o.sin6_port;
        std::memcpy(request.req.id.idiag_src, &s.sin6_addr, sizeof s.sin6_addr);
        std::memcpy(request.req.id.idiag_dst, &o.sin6_addr, sizeof o.sin6_addr);
    }
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(nl.get(), &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof kernel) < 0) {
        return std::nullopt;
    }

    alignas(nlmsghdr) char buffer[8192];
    const ssize_t n = ::recv(nl.get(), buffer, sizeof buffer, 0);
    if (n < 0) return std::nullopt;
    return owner_in_sock_diag_reply(buffer, static_cast<std::size_t>(n),
                                    request.req.id.idiag_sport, request.req.id.idiag_dport);
}

// /proc/net/tcp prints an address as the hex of its bytes read as 32-bit
// words in memory order, and the port in plain hex.
std::string proc_net_address(const sockaddr_storage& a) {
    char text[64];
    if (a.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(a);
        std::uint32_t word;
        std::memcpy(&word, &in.sin_addr, sizeof word);
        std::snprintf(text, sizeof text, "%08X:%04X", word, ntohs(in.sin_port));
    } else {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(a);
        std::uint32_t words[4];
        std::memcpy(words, &in6.sin6_addr, sizeof words);
        std::snprintf(text, sizeof text, "%08X%08X%08X%08X:%04X", words[0], words[1], words[2],
                      words[3], ntohs(in6.sin6_port));
    }
    return text;
}

SocketOwner owner_by_proc_net(const sockaddr_storage& self, const sockaddr_storage& other) {
    const char* table = self.ss_family == AF_INET ? "/proc/net/tcp" : "/proc/net/tcp6";
    std::ifstream in(table);
    if (!in) throw SystemError(std::string("no se pudo leer ") + table);
    const auto owner = owner_in_proc_net_table(in, proc_net_address(self), proc_net_address(other));
    if (!owner) throw SystemError("no se encontró el socket del otro extremo");
    return *owner;
}

}  // namespace

std::optional<SocketOwner> owner_in_sock_diag_reply(const void* reply, std::size_t size,
                                                    std::uint16_t own_port,
                                                    std::uint16_t peer_port) {
    // The netlink macros' walk, spelt out with sizes that cannot go negative.
    const auto* bytes = static_cast<const unsigned char*>(reply);
    for (std::size_t offset = 0; offset < size && size - offset >= sizeof(nlmsghdr);) {
        const auto* h = reinterpret_cast<const nlmsghdr*>(bytes + offset);
        if (h->nlmsg_len < sizeof(nlmsghdr) || h->nlmsg_len > size - offset) break;
        offset += NLMSG_ALIGN(h->nlmsg_len);
        if (h->nlmsg_type == NLMSG_ERROR) {
            // A reply too short to hold its error code says nothing either way.
            if (h->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr))) return std::nullopt;
            // The kernel's error is a negative errno; compared as it is, since
            // the reply's field may hold any value, INT_MIN included.
            const int err = static_cast<const nlmsgerr*>(NLMSG_DATA(h))->error;
            if (err == -ENOENT) throw SystemError("no se encontró el socket del otro extremo");
            return std::nullopt;
        }
        if (h->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
            h->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
            const auto* msg = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
            if (msg->id.idiag_sport != own_port || msg->id.idiag_dport != peer_port) continue;
            return SocketOwner{msg->idiag_uid, msg->idiag_inode};
        }
    }
    return std::nullopt;
}

std::optional<SocketOwner> owner_in_proc_net_table(std::istream& table,
                                                   std::string_view local_address,
                                                   std::string_view remote_address) {
    std::string line;
    std::getline(table, line);  // column titles
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits;
        SocketOwner owner;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >>
              owner.uid)) {
            continue;
        }
        int timeout = 0;
        fields >> timeout >> owner.inode;
        if (local == local_address && remote == remote_address) return owner;
    }
    return std::nullopt;
}

bool peer_is_same_user(std::intptr_t socket_handle) {
    const posix::SocketEnds ends = posix::tcp_socket_ends(static_cast<int>(socket_handle));
    // The peer's socket has the two addresses the other way round.
    std::optional<SocketOwner> owner = owner_by_sock_diag(ends.peer, ends.self);
    if (!owner) owner = owner_by_proc_net(ends.peer, ends.self);
    if (owner->inode == 0) {
        throw SystemError("el otro extremo ya cerró su socket y no se sabe de quién era");
    }
    return owner->uid == static_cast<unsigned long>(::geteuid());
}

bool listener_is_same_user(std::uint16_t port) {
    // A listening socket's far end is the unspecified address and port 0:
    // asked for that pair, the kernel finds the listener a connection to
    // the port would reach.
    sockaddr_storage self{}, any{};
    auto& in = reinterpret_cast<sockaddr_in&>(self);
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    reinterpret_cast<sockaddr_in&>(any).sin_family = AF_INET;
    std::optional<SocketOwner> owner;
    try {
        owner = owner_by_sock_diag(self, any);
        if (!owner) owner = owner_by_proc_net(self, any);
    } catch (const SystemError&) {
        throw SystemError("nadie escucha en el puerto de la instancia");
    }
    if (owner->inode == 0) throw SystemError("no se sabe de quién es el socket del puerto");
    return owner->uid == static_cast<unsigned long>(::geteuid());
}

// The peer's process is found here only by walking every process's open
// files; launches are told apart by when they arrive instead.
std::optional<std::chrono::system_clock::time_point> peer_process_started(std::intptr_t) {
    return std::nullopt;
}

std::optional<std::chrono::system_clock::time_point> this_process_started() { return std::nullopt; }

}  // namespace orvane::platform

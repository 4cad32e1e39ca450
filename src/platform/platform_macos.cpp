// macOS implementation of platform.h, beside platform_posix.cpp (and the
// other *_posix.cpp sources), which hold what macOS shares with Linux.
// No stage of this project's build or tests compiles this file: the build
// machines run Linux, and it needs CoreFoundation, the Security framework's
// code-signing calls and libproc, which exist only on macOS. The shared
// POSIX sources are compiled and tested by the Linux build. Link with
// -framework CoreFoundation and -framework Security.
#include "platform/platform.h"
#include "app/system_error_text.h"
#include "platform/posix_files.h"
#include "platform/posix_system.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include <CoreFoundation/CoreFoundation.h>
#include <Security/Security.h>
#include <arpa/inet.h>
#include <crt_externs.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <libproc.h>
#include <limits.h>
#include <mach-o/dyld.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/proc_info.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::platform {

namespace {

using posix::throw_errno;

// Owns one CoreFoundation reference (any CF or Security "Ref" type) from a
// Create or Copy call, and releases it.
template <typename Ref>
class CFRef {
public:
    CFRef() = default;
    explicit CFRef(Ref ref) : ref_(ref) {}
    CFRef(const CFRef&) = delete;
    CFRef& operator=(const CFRef&) = delete;
    ~CFRef() {
        if (ref_) ::CFRelease(ref_);
    }
    Ref get() const { return ref_; }
    // For the calls that hand their new reference back through a pointer;
    // only ever used on an empty holder.
    Ref* out() { return &ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

private:
    Ref ref_ = nullptr;
};

bool exists_as(const std::string& path, bool want_directory) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    return want_directory ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
}

std::string utf8(CFStringRef text) {
    if (!text) return {};
    const CFIndex size =
        ::CFStringGetMaximumSizeForEncoding(::CFStringGetLength(text), kCFStringEncodingUTF8);
    if (size == kCFNotFound || size < 0) return {};
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    if (!::CFStringGetCString(text, out.data(), size + 1, kCFStringEncodingUTF8)) return {};
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::string security_message(OSStatus status) {
    const CFRef<CFStringRef> text(::SecCopyErrorMessageString(status, nullptr));
    std::string message = utf8(text.get());
    if (message.empty()) message = "OSStatus " + std::to_string(status);
    return message;
}

// fsync hands the data to the drive, which may still hold it in its own
// cache; F_FULLFSYNC asks the drive to write it out. File systems that do
// not support it (network shares among them) offer fsync at most.
int sync_to_disk(int fd) {
    if (::fcntl(fd, F_FULLFSYNC) == 0) return 0;
    return ::fsync(fd);
}

// A team identifier is letters and digits; anything else would change the
// meaning of the requirement text it is written into.
bool is_team_identifier(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

}  // namespace

// ---- process environment -------------------------------------------------

std::string executable_path() {
    std::vector<char> buffer(PATH_MAX);
    auto size = static_cast<std::uint32_t>(buffer.size());
    if (::_NSGetExecutablePath(buffer.data(), &size) != 0) {
        // Too small: `size` now holds the length needed.
        buffer.assign(static_cast<std::size_t>(size) + 1, '\0');
        size = static_cast<std::uint32_t>(buffer.size());
        if (::_NSGetExecutablePath(buffer.data(), &size) != 0) {
            throw SystemError("no se pudo averiguar la ruta del programa");
        }
    }
    // The path the program was started by may run through symbolic links
    // and "..": the folder that really holds the executable is wanted.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(buffer.data(), nullptr), &std::free);
    if (!real) throw_errno(buffer.data());
    return real.get();
}

std::string temp_dir() {
    std::string dir;
    if (auto tmpdir = get_env("TMPDIR"); tmpdir && !tmpdir->empty() && exists_as(*tmpdir, true)) {
        dir = *tmpdir;
    } else {
        // TMPDIR unset (a launchd job or a stripped environment): the
        // per-user temporary folder that TMPDIR normally names, under
        // /var/folders, which the system creates on request.
        char buffer[PATH_MAX];
        const std::size_t n = ::confstr(_CS_DARWIN_USER_TEMP_DIR, buffer, sizeof buffer);
        dir = (n > 0 && n <= sizeof buffer) ? std::string(buffer) : std::string("/tmp");
    }
    // TMPDIR ends with a slash; the folder is joined with a file name later.
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// ---- GUI ---------------------------------------------------------------------

void prepare_gui_backend() {}

// ---- files -----------------------------------------------------------------

void flush_file_to_disk(const std::string& path) {
    const posix::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw_errno(path);
    if (sync_to_disk(fd.get()) != 0) throw_errno(path);
}

void replace_file(const std::string& source, const std::string& target) {
    if (::rename(source.c_str(), target.c_str()) != 0) posix::throw_file_error(target);
    // Make the rename itself durable: sync the folder that holds the entry.
    // The file is in place by now; a folder that refuses the sync does not
    // undo that.
    auto dir = std::filesystem::path(target).parent_path();
    if (dir.empty()) dir = ".";
    const posix::Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) sync_to_disk(fd.get());
}

// ---- programs --------------------------------------------------------------

void write_new_file(const std::string& path, std::string_view bytes, const std::string& mode_of) {
    posix::write_new_file(path, bytes, mode_of, sync_to_disk);
}

void rewrite_file_in_place(const std::string& path, std::string_view bytes) {
    posix::rewrite_file_in_place(path, bytes, sync_to_disk);
}

void open_with_default_app(const std::string& path) {
    // By its full path: PATH begins with our own folder, and no "open" that
    // lies there may be started in its place.
    constexpr const char* OPEN = "/usr/bin/open";
    // A name that begins with "-" would be taken for an option.
    const std::string argument = !path.empty() && path.front() == '-' ? "./" + path : path;
    const char* argv[] = {"open", argument.c_str(), nullptr};
    posix_spawnattr_t attr;
    if (const int rc = ::posix_spawnattr_init(&attr); rc != 0) throw_errno("posix_spawnattr_init", rc);
    // A process group of its own, so that a signal meant for us (Ctrl+C in
    // the terminal) does not stop the opener halfway.
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attr, 0);
    pid_t child = 0;
    const int rc = ::posix_spawn(&child, OPEN, nullptr, &attr, const_cast<char* const*>(argv),
                                 *::_NSGetEnviron());
    ::posix_spawnattr_destroy(&attr);
    if (rc != 0) throw_errno(OPEN, rc);
    // Reap it in the background so it never lingers as a zombie; we do not
    // wait for what it opens.
    std::thread([child] {
        int status = 0;
        ::waitpid(child, &status, 0);
    }).detach();
}

std::shared_ptr<void> verify_code_signature(const std::string& path,
                                            const std::string& expected_publisher) {
    if (expected_publisher.empty()) {
        throw SystemError("no hay un editor esperado con el que comparar la firma");
    }
    if (!is_team_identifier(expected_publisher)) {
        throw SystemError("el editor esperado \"" + expected_publisher +
                          "\" no es un identificador de equipo");
    }
    // The code-signing calls want a clean absolute path (no "//" or "..").
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) throw_errno(path);
    const std::string checked(real.get());

    const CFRef<CFURLRef> url(::CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(checked.data()),
        static_cast<CFIndex>(checked.size()), false));
    if (!url) throw SystemError("no se pudo formar la dirección de " + checked);

    CFRef<SecStaticCodeRef> code;
    if (const OSStatus status = ::SecStaticCodeCreateWithPath(url.get(), kSecCSDefaultFlags, code.out());
        status != errSecSuccess) {
        throw SystemError("no se pudo leer la firma de " + checked + ": " + security_message(status));
    }

    // Signed with a certificate that Apple issued (Developer ID or another
    // of its code-signing kinds) to the expected team.
    const std::string requirement_text =
        "anchor apple generic and certificate leaf[subject.OU] = \"" + expected_publisher + "\"";
    const CFRef<CFStringRef> text(::CFStringCreateWithCString(
        kCFAllocatorDefault, requirement_text.c_str(), kCFStringEncodingUTF8));
    if (!text) throw SystemError("no se pudo formar el requisito de firma");
    CFRef<SecRequirementRef> requirement;
    if (const OSStatus status =
            ::SecRequirementCreateWithString(text.get(), kSecCSDefaultFlags, requirement.out());
        status != errSecSuccess) {
        throw SystemError("no se pudo formar el requisito de firma: " + security_message(status));
    }

    CFRef<CFErrorRef> error;
    const auto flags = static_cast<SecCSFlags>(kSecCSCheckAllArchitectures | kSecCSStrictValidate);
    const OSStatus status =
        ::SecStaticCodeCheckValidityWithErrors(code.get(), flags, requirement.get(), error.out());
    if (status == errSecCSUnsigned) throw SystemError("el instalador no está firmado");
    if (status == errSecCSReqFailed) {
        throw SystemError("el instalador no está firmado por el equipo esperado (" +
                          expected_publisher + ")");
    }
    if (status != errSecSuccess) {
        const CFRef<CFStringRef> description(error ? ::CFErrorCopyDescription(error.get()) : nullptr);
        std::string reason = utf8(description.get());
        if (reason.empty()) reason = security_message(status);
        throw SystemError("la firma digital no es válida: " + reason);
    }
    // Nothing to hold: a file cannot be kept from being written while it
    // is open here the way it can on Windows.
    return {};
}

// ---- sockets -----------------------------------------------------------------

namespace {

// One end of a TCP connection: the address in IPv6 form (an IPv4 address as
// its mapped ::ffff:a.b.c.d), the port in network byte order.
struct Endpoint {
    std::array<unsigned char, 16> address{};
    std::uint16_t port = 0;
    bool operator==(const Endpoint&) const = default;
};

Endpoint mapped(const in_addr& address, std::uint16_t port) {
    Endpoint e;
    e.address[10] = 0xff;
    e.address[11] = 0xff;
    std::memcpy(e.address.data() + 12, &address, sizeof address);
    e.port = port;
    return e;
}

Endpoint endpoint_of(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(a);
        return mapped(in.sin_addr, in.sin_port);
    }
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(a);
    Endpoint e;
    std::memcpy(e.address.data(), &in6.sin6_addr, e.address.size());
    e.port = in6.sin6_port;
    return e;
}

// One end as the kernel reports it: `address` is one of in_sockinfo's two
// address unions (each of a type of its own), `port` an int that holds the
// network-order value.
template <typename Address>
Endpoint endpoint_of(const Address& address, int port, std::uint8_t version_flags) {
    const auto net_port = static_cast<std::uint16_t>(port);
    if (version_flags & INI_IPV4) return mapped(address.ina_46.i46a_addr4, net_port);
    Endpoint e;
    std::memcpy(e.address.data(), &address.ina_6, e.address.size());
    e.port = net_port;
    return e;
}

std::vector<pid_t> all_processes() {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int needed = ::proc_listpids(PROC_ALL_PIDS, 0, nullptr, 0);
        if (needed <= 0) throw_errno("proc_listpids");
        // Room for processes started between the two calls.
        std::vector<pid_t> pids(static_cast<std::size_t>(needed) / sizeof(pid_t) + 64);
        const int filled = ::proc_listpids(PROC_ALL_PIDS, 0, pids.data(),
                                           static_cast<int>(pids.size() * sizeof(pid_t)));
        if (filled <= 0) throw_errno("proc_listpids");
        const std::size_t count = static_cast<std::size_t>(filled) / sizeof(pid_t);
        // A full buffer may have cut the list short: ask again.
        if (count < pids.size()) {
            pids.resize(count);
            return pids;
        }
    }
    throw SystemError("proc_listpids: la lista de procesos no cabe");
}

// The open files of `pid`; false (errno set) when the process cannot be
// looked into. libproc answers 0 both for a failure, with errno set, and for
// a process without files (a zombie), so errno is cleared before each call.
bool open_files(pid_t pid, std::vector<proc_fdinfo>& files) {
    files.clear();
    errno = 0;
    const int needed = ::proc_pidinfo(pid, PROC_PIDLISTFDS, 0, nullptr, 0);
    if (needed <= 0) return errno == 0;
    // Room for files opened between the two calls.
    files.assign(static_cast<std::size_t>(needed) / sizeof(proc_fdinfo) + 16, proc_fdinfo{});
    errno = 0;
    const int filled = ::proc_pidinfo(pid, PROC_PIDLISTFDS, 0, files.data(),
                                      static_cast<int>(files.size() * sizeof(proc_fdinfo)));
    if (filled <= 0) {
        files.clear();
        return errno == 0;
    }
    files.resize(static_cast<std::size_t>(filled) / sizeof(proc_fdinfo));
    return true;
}

struct SocketOwner {
    std::optional<uid_t> uid;  // of the process found holding the socket
    bool hidden = false;       // some processes could not be looked into
};

// The owner of the TCP socket whose own end is `self` and whose far end is
// `other`, found by looking through every process's open sockets: for a
// socket over IP the system keeps no owner that another process can ask for.
SocketOwner owner_of_socket(const Endpoint& self, const Endpoint& other) {
    SocketOwner owner;
    std::vector<proc_fdinfo> files;
    for (const pid_t pid : all_processes()) {
        if (pid <= 0) continue;  // the kernel's own task holds no such socket
        if (!open_files(pid, files)) {
            // A process that has gone since the list was made is no loss;
            // any other refusal (another user's process) hides what it holds.
            if (errno != ESRCH) owner.hidden = true;
            continue;
        }
        for (const proc_fdinfo& file : files) {
            if (file.proc_fdtype != PROX_FDTYPE_SOCKET) continue;
            socket_fdinfo info{};
            const int n = ::proc_pidfdinfo(pid, file.proc_fd, PROC_PIDFDSOCKETINFO, &info,
                                           static_cast<int>(sizeof info));
            if (n <= 0) {
                // Closed since the list was made, or the process went.
                if (errno != EBADF && errno != ESRCH) owner.hidden = true;
                continue;
            }
            if (n < static_cast<int>(sizeof info) || info.psi.soi_kind != SOCKINFO_TCP) continue;
            const in_sockinfo& ends = info.psi.soi_proto.pri_tcp.tcpsi_ini;
            if (endpoint_of(ends.insi_laddr, ends.insi_lport, ends.insi_vflag) != self ||
                endpoint_of(ends.insi_faddr, ends.insi_fport, ends.insi_vflag) != other) {
                continue;
            }
            proc_bsdinfo process{};
            if (::proc_pidinfo(pid, PROC_PIDTBSDINFO, 0, &process,
                               static_cast<int>(sizeof process)) < static_cast<int>(sizeof process)) {
                if (errno != ESRCH) owner.hidden = true;
                break;
            }
            owner.uid = process.pbi_uid;
            return owner;
        }
    }
    return owner;
}

}  // namespace

bool peer_is_same_user(std::intptr_t socket_handle) {
    const posix::SocketEnds ends = posix::tcp_socket_ends(static_cast<int>(socket_handle));
    // The peer's socket has the two addresses the other way round.
    const SocketOwner owner = owner_of_socket(endpoint_of(ends.peer), endpoint_of(ends.self));
    if (owner.uid) return *owner.uid == ::geteuid();
    // Every process of our own user is open to us; a peer not found among
    // them, while some processes stayed closed, belongs to another user.
    if (owner.hidden) return false;
    throw SystemError("no se encontró el socket del otro extremo");
}

bool listener_is_same_user(std::uint16_t port) {
    // A listening socket's far end is the unspecified address and port 0.
    in_addr loopback_address{};
    loopback_address.s_addr = htonl(INADDR_LOOPBACK);
    const SocketOwner owner =
        owner_of_socket(mapped(loopback_address, htons(port)), mapped(in_addr{}, 0));
    if (owner.uid) return *owner.uid == ::geteuid();
    if (owner.hidden) return false;
    throw SystemError("nadie escucha en el puerto de la instancia");
}

// The peer's process is found here only by walking every process's open
// files; launches are told apart by when they arrive instead.
std::optional<std::chrono::system_clock::time_point> peer_process_started(std::intptr_t) {
    return std::nullopt;
}

std::optional<std::chrono::system_clock::time_point> this_process_started() { return std::nullopt; }

}  // namespace orvane::platform

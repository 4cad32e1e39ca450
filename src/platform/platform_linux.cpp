// Linux (and other POSIX systems with /proc) implementation of platform.h.
#include "platform/platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvane::platform {

namespace {

[[noreturn]] void throw_errno(const std::string& what, int err = errno) {
    throw SystemError(what + ": " + std::strerror(err));
}

}  // namespace

std::string executable_path() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw SystemError("no se pudo leer /proc/self/exe: " + ec.message());
    return p.string();
}

std::string current_dir() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    if (ec) throw SystemError(ec.message());
    return p.string();
}

bool change_dir(const std::string& dir) { return ::chdir(dir.c_str()) == 0; }

std::optional<std::string> get_env(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

void set_env(const std::string& name, const std::string& value) {
    if (::setenv(name.c_str(), value.c_str(), 1) != 0) throw_errno("setenv " + name);
}

std::string home_dir() {
    if (auto home = get_env("HOME"); home && !home->empty()) return *home;
    // HOME unset (a service or a stripped environment): the password entry.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return current_dir();
}

std::string temp_dir() {
    std::error_code ec;
    auto p = std::filesystem::temp_directory_path(ec);
    if (ec) return "/tmp";
    return p.string();
}

std::string drive_current_dir(char) { return {}; }

SharedLibrary::SharedLibrary(const std::string& path_or_name) {
    handle_ = ::dlopen(path_or_name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* err = ::dlerror();
        throw SystemError(err ? err : ("no se pudo cargar " + path_or_name));
    }
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept : handle_(other.handle_) {
    other.handle_ = nullptr;
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        if (handle_) ::dlclose(handle_);
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

SharedLibrary::~SharedLibrary() {
    if (handle_) ::dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) const {
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}

std::vector<std::string> engine_library_candidates(const std::string&) {
    // The distribution's engine, by its versioned name first so that only
    // the runtime package (not the -dev link) is needed.
    if (auto forced = get_env("ORVANE_LIBVLC"); forced && !forced->empty()) return {*forced};
    return {"libvlc.so.5", "libvlc.so"};
}

std::optional<std::string> engine_plugin_dir(const std::string&) { return std::nullopt; }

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
    if (::rename(source.c_str(), target.c_str()) != 0) throw_errno(target);
    // Make the rename itself durable: sync the folder that holds the entry.
    auto dir = std::filesystem::path(target).parent_path();
    if (dir.empty()) dir = ".";
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void open_with_default_app(const std::string& path) {
    const char* argv[] = {"xdg-open", path.c_str(), nullptr};
    pid_t child = 0;
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A new session so the opener outlives us and never shares our terminal.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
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

bool peer_is_same_user(std::intptr_t) {
    throw SystemError("comprobación del remitente no disponible");
}

}  // namespace orvane::platform

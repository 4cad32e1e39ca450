// The parts of platform.h that are the same on every POSIX system: the
// process environment, shared libraries and replacing the process image.
// Linux and macOS both build this file; what differs between them stays in
// platform_linux.cpp and platform_macos.cpp.
#include "platform/platform.h"
#include "app/system_error_text.h"
#include "platform/posix_files.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

namespace orvane::platform {

std::vector<std::string> command_line_args(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

std::string current_dir() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    if (ec) throw SystemError(error_code_text(ec));
    return p.string();
}

bool change_dir(const std::string& dir) { return ::chdir(dir.c_str()) == 0; }

std::optional<std::string> get_env(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

void set_env(const std::string& name, const std::string& value) {
    if (::setenv(name.c_str(), value.c_str(), 1) != 0) {
        throw SystemError("setenv " + name + ": " + errno_text(errno));
    }
}

std::string home_dir() {
    if (auto home = get_env("HOME"); home && !home->empty()) return *home;
    // HOME unset (a service, a launchd job or a stripped environment): the
    // user's own record.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return current_dir();
}

// Drives and their own current folders exist only on Windows.
std::string drive_current_dir(char) { return {}; }

std::tm local_time(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

SharedLibrary::SharedLibrary(const std::string& path_or_name, Residency residency) {
    // What the library loads with it stays as long as the library does.
    const int stays = residency == Residency::for_the_process ? RTLD_NODELETE : 0;
    handle_ = ::dlopen(path_or_name.c_str(), RTLD_NOW | RTLD_LOCAL | stays);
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

void exec_program(const std::string& path, const std::string& argv0,
                  const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(argv0.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    throw SystemError(path + ": " + errno_text(errno));
}

void check_file_writable(const std::string& path) { posix::check_file_writable(path); }

FolderLock::FolderLock(const std::string& folder, const std::string&)
    : handle_(posix::open_locked_folder(folder)) {}

FolderLock::~FolderLock() { ::close(static_cast<int>(handle_)); }

// The installer is opened as any file a user opens: the system picks the
// program for it.
void open_installer(const std::string& path) { open_with_default_app(path); }

}  // namespace orvane::platform

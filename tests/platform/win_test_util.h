// Helpers for the Windows platform tests: a private temporary folder and
// whole-file reads and writes, all with UTF-8 names.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "app/fs_text.h"
#include "platform/platform.h"
#include "platform/windows_text.h"

namespace orvane::test {

// A fresh folder under the system's temporary folder, with a name that needs
// more than the ANSI code page; removed with its contents at the end.
class TempDir {
public:
    TempDir() {
        // Process ids are reused quickly under Wine, so a name is taken only
        // when nothing is there yet.
        static unsigned counter = 0;
        do {
            path_ = platform::temp_dir() + "\\orvane prueba ñ€ " +
                    std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter);
        } while (!std::filesystem::create_directory(to_path(path_)));
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(to_path(path_), ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

inline void write_file(const std::string& path, const std::string& content) {
    std::ofstream out(to_path(path), std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(to_path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool file_exists(const std::string& path) { return std::filesystem::exists(to_path(path)); }

// Sets (or, with nullopt, removes) an environment variable for one test and
// puts the old value back afterwards.
class EnvOverride {
public:
    EnvOverride(std::string name, const std::optional<std::string>& value)
        : name_(std::move(name)), old_(platform::get_env(name_)) {
        apply(value);
    }
    ~EnvOverride() { apply(old_); }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    void apply(const std::optional<std::string>& value) {
        if (value) {
            platform::set_env(name_, *value);
        } else {
            ::SetEnvironmentVariableW(platform::widen(name_).c_str(), nullptr);
            _wputenv_s(platform::widen(name_).c_str(), L"");
        }
    }
    std::string name_;
    std::optional<std::string> old_;
};

// This test program started again to run only `test`, the other half of a
// test that needs two processes, with `args` (raw command-line text) after
// the filter. Its handles are closed when the object goes.
// This test program started again as a child process that plays one of the
// roles named in child_roles.cpp instead of running the tests: its first
// argument is "--child=<role>", then `args` as they are.
class SelfAsChild {
public:
    explicit SelfAsChild(const std::string& role, const std::wstring& args = L"") {
        std::wstring command = L"\"" + platform::widen(platform::executable_path()) +
                               L"\" --child=" + platform::widen(role) + args;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    nullptr, &startup, &info_);
    }
    ~SelfAsChild() {
        if (!started_) return;
        ::CloseHandle(info_.hThread);
        ::CloseHandle(info_.hProcess);
    }
    SelfAsChild(const SelfAsChild&) = delete;
    SelfAsChild& operator=(const SelfAsChild&) = delete;

    bool started() const { return started_; }
    DWORD id() const { return info_.dwProcessId; }
    void wait(DWORD milliseconds) const { ::WaitForSingleObject(info_.hProcess, milliseconds); }
    // STILL_ACTIVE while it runs.
    DWORD exit_code() const {
        DWORD code = 0;
        return ::GetExitCodeProcess(info_.hProcess, &code) ? code : ~DWORD{0};
    }

private:
    PROCESS_INFORMATION info_{};
    bool started_ = false;
};

// The folder of the running test program.
inline std::string exe_dir() {
    const std::string exe = platform::executable_path();
    return exe.substr(0, exe.find_last_of('\\'));
}

}  // namespace orvane::test

// The few operating-system calls the program makes, behind one interface.
// One source per system implements it: platform_linux.cpp,
// platform_windows.cpp, platform_macos.cpp. Texts are UTF-8 throughout.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

// A failure of an operating-system call; what() is the system's own
// description of it.
struct SystemError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- process environment -------------------------------------------------

// The command-line arguments after the program's name, as UTF-8 (on
// Windows from the wide command line, not the ANSI argv).
std::vector<std::string> command_line_args(int argc, char** argv);
std::string executable_path();   // full path of the running executable
std::string current_dir();
bool change_dir(const std::string& dir);
std::optional<std::string> get_env(const std::string& name);
void set_env(const std::string& name, const std::string& value);
std::string home_dir();          // the user's home folder
std::string temp_dir();          // the user's temporary folder
// Current folder of a drive ("D:") as the system keeps it; Windows only,
// elsewhere empty.
std::string drive_current_dir(char drive_letter);
// The calendar time `t` in the user's time zone.
std::tm local_time(std::time_t t);

// ---- shared libraries ----------------------------------------------------

// A library opened at run time; closed when the object goes.
class SharedLibrary {
public:
    // Whether the library's code leaves the process with its last handle.
    // A library whose own threads may still be running its code after it
    // has been closed (threads it does not wait for) must stay.
    enum class Residency { until_closed, for_the_process };

    SharedLibrary() = default;
    // Throws SystemError with the loader's message when it cannot be opened.
    explicit SharedLibrary(const std::string& path_or_name,
                           Residency residency = Residency::until_closed);
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary();

    explicit operator bool() const { return handle_ != nullptr; }
    void* symbol(const char* name) const;  // nullptr when absent

private:
    void* handle_ = nullptr;
};

// Makes the GUI toolkit use a backend that the engine can draw into
// (X11 under a Wayland session); called before the toolkit starts.
void prepare_gui_backend();

#ifndef _WIN32
// The launcher's seam to the GUI program (Linux, macOS): replaces this
// process by the program at `path`, keeping the process id, the
// environment and the working directory, with `argv0` as its argv[0] and
// `args` after it. Returns only by throwing SystemError. (Windows links
// the GUI into the one executable and calls it directly.)
[[noreturn]] void exec_program(const std::string& path, const std::string& argv0,
                               const std::vector<std::string>& args);
#endif

// ---- files -----------------------------------------------------------------

// What stopped a file operation, where the caller has another way to try.
enum class FileFailure {
    exists,     // the name is already taken (a link there included)
    no_access,  // the system refused it: permissions, a read-only volume
    other,      // anything else (a full disk, an I/O error, a missing folder)
};

// A failed file operation: what() is "{path}: {reason}", reason() the
// system's description alone.
struct FileError : SystemError {
    FileError(const std::string& path, const std::string& reason, FileFailure why)
        : SystemError(path + ": " + reason), failure(why), reason_(reason) {}
    const std::string& reason() const { return reason_; }
    FileFailure failure;

private:
    std::string reason_;
};

// Replaces `target` by `source` in one step (rename over, with write-through
// on Windows). Throws FileError.
void replace_file(const std::string& source, const std::string& target);
// Flushes a written file to disk. Throws SystemError.
void flush_file_to_disk(const std::string& path);
// Creates the file `path`, whose name must be free: whatever is there, a
// link included, is an `exists` failure and is never followed or opened.
// The file gets the permissions of the existing file `mode_of` when one is
// named (POSIX; Windows gives the folder's defaults), holds `bytes`, and is
// flushed to disk before it is closed. A file left half-written by a failure
// is removed. Throws FileError.
void write_new_file(const std::string& path, std::string_view bytes, const std::string& mode_of);
// Overwrites the existing regular file `path` (a link there is not
// followed) with `bytes`, keeping the file itself: its mode, owner and other
// names stay. Room for the new length is reserved before the first byte
// changes where the system can, so a full disk leaves the old content.
// Flushed to disk. Throws FileError.
void rewrite_file_in_place(const std::string& path, std::string_view bytes);
// Throws FileError (`no_access` when refused) unless this process may open
// the existing file `path` for writing. Changes nothing.
void check_file_writable(const std::string& path);

// An exclusive lock that orders the program's own read-change-write cycles
// on the files of `folder` among its processes, held until this goes; nothing
// else honours it. POSIX systems lock the folder itself (flock), so nothing
// is added to it; Windows locks the file `lock_name` in it (LockFileEx),
// created when missing. Throws FileError when it cannot be taken.
class FolderLock {
public:
    FolderLock(const std::string& folder, const std::string& lock_name);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    std::intptr_t handle_;
};

// ---- programs --------------------------------------------------------------

// Opens a file with its default application without waiting for it
// (ShellExecute on Windows, "open" on macOS, "xdg-open" elsewhere); the path
// is passed as one argument, never through a shell. Throws SystemError.
void open_with_default_app(const std::string& path);
// Starts a downloaded installer as open_with_default_app does. On Windows it
// is also told to install into this program's own folder ("/D=folder"), so
// that an update replaces the copy that runs, wherever and for whomever it
// was installed.
void open_installer(const std::string& path);

#if defined(_WIN32) || defined(__APPLE__)
// Checks with the system's own facility that the executable at `path`
// carries a valid code signature of `expected_publisher` (never empty):
// Windows: WinVerifyTrust with the generic verify action and revocation
// checked for the whole chain, then the signer certificate's subject, read
// from that same verification state, compared exactly with the publisher.
// macOS: SecStaticCodeCheckValidity against a requirement naming the
// publisher's team identifier.
// Throws SystemError with the reason when the check fails or cannot be made.
// The result keeps the file open with writes denied from the check on
// (Windows; empty on macOS), so that what was checked is what is started:
// keep it until open_with_default_app has returned.
std::shared_ptr<void> verify_code_signature(const std::string& path,
                                            const std::string& expected_publisher);
#endif

// ---- sockets -----------------------------------------------------------------

// True when the peer of a connected loopback TCP socket belongs to the same
// user as this process. Throws SystemError when it cannot be found out.
bool peer_is_same_user(std::intptr_t socket_handle);
// True when the socket listening on 127.0.0.1:port (the one a connection
// there reaches) belongs to the same user as this process, by the same
// lookup. Throws SystemError when none listens there or it cannot be told.
bool listener_is_same_user(std::uint16_t port);

// When the process at the far end of a connected loopback TCP socket, and
// this process, started, where the system tells it cheaply (Windows);
// nothing elsewhere or when it cannot be found out. Both answer alike on
// one system, so they can be compared.
std::optional<std::chrono::system_clock::time_point> peer_process_started(std::intptr_t socket_handle);
std::optional<std::chrono::system_clock::time_point> this_process_started();

}  // namespace orvane::platform

// Windows implementation of platform.h. Every text crosses the boundary as
// UTF-8 and is handed to the system's wide (UTF-16) entry points.
#include "platform/platform.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/windows_peer.h"
#include "platform/windows_text.h"

namespace orvane::platform {

namespace {

struct HandleCloser {
    void operator()(HANDLE h) const {
        if (h && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

UniqueHandle adopt(HANDLE h) {
    return UniqueHandle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

struct CoTaskFree {
    void operator()(wchar_t* p) const { ::CoTaskMemFree(p); }
};

// Calls `fill(buffer, size)` (a Win32 call that returns the length it wrote,
// or the size it needs when the buffer is too small, or 0 on failure) with a
// growing buffer.
template <typename Fill>
std::optional<std::wstring> grow_until_fits(Fill fill) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::nullopt;
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(std::max<std::size_t>(n, buffer.size() * 2));
    }
}

std::optional<std::wstring> known_folder(REFKNOWNFOLDERID id) {
    wchar_t* raw = nullptr;
    const HRESULT hr = ::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw);
    std::unique_ptr<wchar_t, CoTaskFree> owned(raw);
    if (FAILED(hr) || !raw) return std::nullopt;
    return std::wstring(raw);
}

bool is_absolute(const std::wstring& path) {
    // "C:\..." or "\\server\share\..."; a bare name goes through the
    // loader's ordinary search instead.
    return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
           (path.size() >= 2 && (path[0] == L'\\' || path[0] == L'/') &&
            (path[1] == L'\\' || path[1] == L'/'));
}

// The SID of the user that owns a process's token.
std::vector<unsigned char> token_user_sid(HANDLE process) {
    HANDLE raw_token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &raw_token)) throw_last_error("OpenProcessToken");
    const UniqueHandle token(raw_token);
    DWORD size = 0;
    ::GetTokenInformation(raw_token, TokenUser, nullptr, 0, &size);
    if (size == 0) throw_last_error("GetTokenInformation");
    std::vector<unsigned char> buffer(size);
    if (!::GetTokenInformation(raw_token, TokenUser, buffer.data(), size, &size)) {
        throw_last_error("GetTokenInformation");
    }
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
    const DWORD length = ::GetLengthSid(sid);
    const auto* bytes = static_cast<const unsigned char*>(sid);
    return std::vector<unsigned char>(bytes, bytes + length);
}

}  // namespace

// ---- process environment -------------------------------------------------

std::vector<std::string> command_line_args(int argc, char** argv) {
    // argv holds the arguments in the ANSI code page, which cannot spell
    // every file name; the wide command line can.
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (!wide) {
        for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
        return args;
    }
    for (int i = 1; i < count; ++i) args.push_back(narrow(wide[i]));
    ::LocalFree(wide);
    return args;
}

std::string executable_path() {
    const auto path = grow_until_fits([](wchar_t* buffer, DWORD size) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer, size);
        // A truncated name fills the buffer exactly: ask for a larger one.
        return n == size ? size : n;
    });
    if (!path) throw_last_error("GetModuleFileNameW");
    return narrow(*path);
}

std::string current_dir() {
    const auto dir = grow_until_fits([](wchar_t* buffer, DWORD size) {
        return ::GetCurrentDirectoryW(size, buffer);
    });
    if (!dir) throw_last_error("GetCurrentDirectoryW");
    return narrow(*dir);
}

bool change_dir(const std::string& dir) {
    try {
        return ::SetCurrentDirectoryW(widen(dir).c_str()) != 0;
    } catch (const SystemError&) {
        return false;
    }
}

std::optional<std::string> get_env(const std::string& name) {
    const std::wstring wide_name = widen(name);
    ::SetLastError(ERROR_SUCCESS);
    const auto value = grow_until_fits([&](wchar_t* buffer, DWORD size) {
        return ::GetEnvironmentVariableW(wide_name.c_str(), buffer, size);
    });
    if (value) return narrow(*value);
    // 0 means either "unset" or "set to the empty text".
    if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
}

void set_env(const std::string& name, const std::string& value) {
    const std::wstring wide_name = widen(name);
    const std::wstring wide_value = widen(value);
    // The C runtime keeps its own copy of the environment, which the engine
    // reads through getenv; _wputenv_s updates that copy and the system's.
    if (_wputenv_s(wide_name.c_str(), wide_value.c_str()) != 0) {
        throw SystemError("_wputenv_s " + name + ": no se pudo cambiar la variable");
    }
    // For the runtime an empty value removes the variable; the system can
    // hold it empty, and that is what was asked.
    if (wide_value.empty() && !::SetEnvironmentVariableW(wide_name.c_str(), L"")) {
        throw_last_error("SetEnvironmentVariableW " + name);
    }
}

std::string home_dir() {
    if (auto profile = get_env("USERPROFILE"); profile && !profile->empty()) return *profile;
    if (auto folder = known_folder(FOLDERID_Profile)) return narrow(*folder);
    return current_dir();
}

std::string temp_dir() {
    auto dir = grow_until_fits([](wchar_t* buffer, DWORD size) {
        return ::GetTempPathW(size, buffer);
    });
    if (!dir) return current_dir();
    // GetTempPathW ends its answer with a backslash; a root ("C:\") keeps it.
    while (dir->size() > 3 && (dir->back() == L'\\' || dir->back() == L'/')) dir->pop_back();
    return narrow(*dir);
}

std::string drive_current_dir(char drive_letter) {
    const unsigned char c = static_cast<unsigned char>(drive_letter);
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return {};
    // "D:" alone resolves to the folder that the system keeps current for
    // that drive (the drive's root when none has been set).
    const wchar_t drive[] = {static_cast<wchar_t>(c), L':', L'\0'};
    auto dir = grow_until_fits([&](wchar_t* buffer, DWORD size) {
        return ::GetFullPathNameW(drive, size, buffer, nullptr);
    });
    if (!dir) return {};
    // Some systems end the answer with a separator; a root ("D:\") keeps it.
    while (dir->size() > 3 && (dir->back() == L'\\' || dir->back() == L'/')) dir->pop_back();
    return narrow(*dir);
}

std::tm local_time(std::time_t t) {
    std::tm tm{};
    localtime_s(&tm, &t);
    return tm;
}

// ---- shared libraries ----------------------------------------------------

SharedLibrary::SharedLibrary(const std::string& path_or_name, Residency residency) {
    const std::wstring path = widen(path_or_name);
    // A library loaded by its full path must find the libraries it needs
    // (libvlccore.dll beside libvlc.dll) in its own folder.
    const DWORD flags = is_absolute(path) ? LOAD_WITH_ALTERED_SEARCH_PATH : 0;
    const UINT old_mode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, flags);
    const DWORD err = ::GetLastError();
    ::SetErrorMode(old_mode);
    if (!module) throw_error_code(path_or_name, err);
    if (residency == Residency::for_the_process) {
        // Pinned, the module (and the libraries it loaded with it) stays
        // whatever FreeLibrary is called.
        HMODULE pinned = nullptr;
        const DWORD pin = GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS;
        if (!::GetModuleHandleExW(pin, reinterpret_cast<LPCWSTR>(module), &pinned)) {
            const DWORD pin_err = ::GetLastError();
            ::FreeLibrary(module);
            throw_error_code(path_or_name, pin_err);
        }
    }
    handle_ = module;
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept : handle_(other.handle_) {
    other.handle_ = nullptr;
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        if (handle_) ::FreeLibrary(static_cast<HMODULE>(handle_));
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

SharedLibrary::~SharedLibrary() {
    if (handle_) ::FreeLibrary(static_cast<HMODULE>(handle_));
}

void* SharedLibrary::symbol(const char* name) const {
    if (!handle_) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void prepare_gui_backend() {}

// ---- files -----------------------------------------------------------------

namespace {

FileFailure failure_of(DWORD code) {
    switch (code) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return FileFailure::exists;
        // A file held open by another program (a sharing violation) is no
        // refusal of the folder: that failure is reported as it stands.
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT: return FileFailure::no_access;
        default: return FileFailure::other;
    }
}

[[noreturn]] void throw_file_error(const std::string& path, DWORD code = ::GetLastError()) {
    throw FileError(path, system_message(code), failure_of(code));
}

void write_all(HANDLE file, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) throw_file_error(path);
        bytes.remove_prefix(written);
    }
}

}  // namespace

void replace_file(const std::string& source, const std::string& target) {
    if (!::MoveFileExW(widen(source).c_str(), widen(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw_file_error(target);
    }
}

void write_new_file(const std::string& path, std::string_view bytes, const std::string&) {
    const std::wstring wide = widen(path);
    // CREATE_NEW refuses any name that is taken; OPEN_REPARSE_POINT keeps a
    // dangling link there from being followed to create its target.
    UniqueHandle file = adopt(::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) throw_file_error(path);
    try {
        write_all(file.get(), bytes, path);
        if (!::FlushFileBuffers(file.get())) throw_file_error(path);
        if (!::CloseHandle(file.release())) throw_file_error(path);
    } catch (...) {
        file.reset();
        ::DeleteFileW(wide.c_str());  // made by this call alone (CREATE_NEW)
        throw;
    }
}

void rewrite_file_in_place(const std::string& path, std::string_view bytes) {
    UniqueHandle file = adopt(::CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) throw_file_error(path);
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) throw_file_error(path, ERROR_INVALID_PARAMETER);
    LARGE_INTEGER old_size{};
    if (!::GetFileSizeEx(file.get(), &old_size)) throw_file_error(path);
    LARGE_INTEGER size;
    size.QuadPart = static_cast<LONGLONG>(bytes.size());
    const auto set_end = [&] {
        if (!::SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN) || !::SetEndOfFile(file.get())) {
            throw_file_error(path);
        }
    };
    // Growing the file first reserves the room, so a full disk fails here,
    // before any byte of the old content is overwritten.
    if (size.QuadPart > old_size.QuadPart) set_end();
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) throw_file_error(path);
    write_all(file.get(), bytes, path);
    set_end();
    if (!::FlushFileBuffers(file.get())) throw_file_error(path);
    if (!::CloseHandle(file.release())) throw_file_error(path);
}

FolderLock::FolderLock(const std::string& folder, const std::string& lock_name) {
    const std::string path = folder + "\\" + lock_name;
    UniqueHandle file = adopt(::CreateFileW(widen(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) throw_file_error(path);
    OVERLAPPED whole{};
    if (!::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        throw_file_error(path);
    }
    handle_ = reinterpret_cast<std::intptr_t>(file.release());
}

FolderLock::~FolderLock() {
    // Closing the handle gives the lock back.
    ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

void check_file_writable(const std::string& path) {
    const UniqueHandle file = adopt(::CreateFileW(widen(path).c_str(), GENERIC_WRITE,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) throw_file_error(path);
}

void flush_file_to_disk(const std::string& path) {
    // FlushFileBuffers needs a handle with write access.
    const UniqueHandle file = adopt(::CreateFileW(
        widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw_last_error(path);
    if (!::FlushFileBuffers(file.get())) throw_last_error(path);
}

// ---- programs --------------------------------------------------------------

namespace {

void shell_open(const std::string& path, const std::wstring& parameters) {
    const std::wstring file = widen(path);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // NOASYNC: the program closes right after this call, so the shell must
    // have finished starting the file before it returns. NO_UI: a failure
    // comes back to us and the caller tells the user.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = nullptr;  // the file's default action
    info.lpFile = file.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info)) throw_last_error(path);
}

}  // namespace

void open_with_default_app(const std::string& path) { shell_open(path, {}); }

void open_installer(const std::string& path) {
    // The installer's folder option is the last one and takes the rest of
    // the command line as it stands, spaces included, without quotes.
    std::wstring folder = widen(executable_path());
    const auto last = folder.find_last_of(L"\\/");
    if (last == std::wstring::npos) throw SystemError("no se sabe en qué carpeta está el programa");
    folder.resize(last);
    shell_open(path, L"/D=" + folder);
}

std::shared_ptr<void> verify_code_signature(const std::string& path,
                                            const std::string& expected_publisher) {
    if (expected_publisher.empty()) {
        throw SystemError("no hay un editor esperado con el que comparar la firma");
    }
    const std::wstring wide_path = widen(path);
    // Opened before the check and held until the caller lets go: nobody may
    // write, rename or delete the file between the check and the start.
    // Starting the program only reads it, which the share mode allows.
    HANDLE raw = ::CreateFileW(wide_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raw == INVALID_HANDLE_VALUE) throw_last_error(path);
    std::shared_ptr<void> held(raw, [](void* h) { ::CloseHandle(h); });

    WINTRUST_FILE_INFO file_info{};
    file_info.cbStruct = sizeof file_info;
    file_info.pcwszFilePath = wide_path.c_str();
    file_info.hFile = raw;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file_info;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    // Every certificate but the root, which is trusted by being in the store
    // and names no revocation list of its own.
    data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT;
    data.dwUIContext = WTD_UICONTEXT_EXECUTE;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const auto no_window = static_cast<HWND>(INVALID_HANDLE_VALUE);
    const LONG status = ::WinVerifyTrust(no_window, &action, &data);
    // The verification state holds the signer's chain until it is closed.
    struct StateCloser {
        WINTRUST_DATA& data;
        GUID& action;
        HWND window;
        ~StateCloser() {
            data.dwStateAction = WTD_STATEACTION_CLOSE;
            ::WinVerifyTrust(window, &action, &data);
        }
    } closer{data, action, no_window};
    if (status != ERROR_SUCCESS) {
        throw SystemError("la firma digital no es válida: " +
                          system_message(static_cast<DWORD>(status)));
    }

    CRYPT_PROVIDER_DATA* provider = ::WTHelperProvDataFromStateData(data.hWVTStateData);
    CRYPT_PROVIDER_SGNR* signer =
        provider ? ::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    if (!signer || signer->csCertChain == 0 || !signer->pasCertChain ||
        !signer->pasCertChain[0].pCert) {
        throw SystemError("la firma no identifica a su firmante");
    }
    // The subject in the form Windows shows it ("CN=..., O=..., C=..."),
    // the form in which the expected publisher is configured.
    const PCCERT_CONTEXT certificate = signer->pasCertChain[0].pCert;
    const DWORD format = CERT_X500_NAME_STR | CERT_NAME_STR_REVERSE_FLAG;
    CERT_NAME_BLOB* name = &certificate->pCertInfo->Subject;
    const DWORD length = ::CertNameToStrW(certificate->dwCertEncodingType, name, format, nullptr, 0);
    std::wstring subject(length, L'\0');
    if (length > 0) {
        ::CertNameToStrW(certificate->dwCertEncodingType, name, format, subject.data(), length);
    }
    subject.resize(::wcsnlen(subject.c_str(), subject.size()));
    if (narrow(subject) != expected_publisher) {
        throw SystemError("el instalador está firmado por \"" + narrow(subject) +
                          "\", no por el editor esperado");
    }
    return held;
}

// ---- sockets -----------------------------------------------------------------

DWORD loopback_peer_process_id(SOCKET s) {
    // The far end's row: its local end is our peer's address and its remote
    // end is ours.
    sockaddr_in local{}, peer{};
    int local_len = sizeof local, peer_len = sizeof peer;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&local), &local_len) != 0) {
        throw_wsa_error("getsockname");
    }
    if (::getpeername(s, reinterpret_cast<sockaddr*>(&peer), &peer_len) != 0) {
        throw_wsa_error("getpeername");
    }
    if (local.sin_family != AF_INET || peer.sin_family != AF_INET) {
        throw SystemError("la conexión no es TCP sobre IPv4");
    }
    std::vector<unsigned char> table;
    DWORD size = 0;
    DWORD rc = ERROR_INSUFFICIENT_BUFFER;
    // The table can grow between the two calls; ask again until it fits.
    for (int attempt = 0; attempt < 8 && rc == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
        table.resize(size + 16 * sizeof(MIB_TCPROW_OWNER_PID));
        size = static_cast<DWORD>(table.size());
        rc = ::GetExtendedTcpTable(table.data(), &size, FALSE, AF_INET,
                                   TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
    }
    if (rc != NO_ERROR) throw_error_code("GetExtendedTcpTable", rc);
    const auto* rows = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(table.data());
    for (DWORD i = 0; i < rows->dwNumEntries; ++i) {
        const MIB_TCPROW_OWNER_PID& row = rows->table[i];
        // Ports sit in the low 16 bits of the DWORD, in network order, like
        // sin_port.
        if (row.dwLocalAddr == peer.sin_addr.s_addr &&
            static_cast<u_short>(row.dwLocalPort) == peer.sin_port &&
            row.dwRemoteAddr == local.sin_addr.s_addr &&
            static_cast<u_short>(row.dwRemotePort) == local.sin_port) {
            return row.dwOwningPid;
        }
    }
    throw SystemError("no se encontró el proceso del remitente en la tabla de conexiones");
}

namespace {

bool process_is_same_user(DWORD pid) {
    const UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) {
        // Another user's process is closed to us; our own never is.
        if (::GetLastError() == ERROR_ACCESS_DENIED) return false;
        throw_last_error("OpenProcess");
    }
    return token_user_sid(process.get()) == token_user_sid(::GetCurrentProcess());
}

// Id of the process listening on 127.0.0.1:port (or on every address at
// that port), from the system's table of listening TCP sockets.
DWORD loopback_listener_process_id(std::uint16_t port) {
    std::vector<unsigned char> table;
    DWORD size = 0;
    DWORD rc = ERROR_INSUFFICIENT_BUFFER;
    for (int attempt = 0; attempt < 8 && rc == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
        table.resize(size + 16 * sizeof(MIB_TCPROW_OWNER_PID));
        size = static_cast<DWORD>(table.size());
        rc = ::GetExtendedTcpTable(table.data(), &size, FALSE, AF_INET,
                                   TCP_TABLE_OWNER_PID_LISTENER, 0);
    }
    if (rc != NO_ERROR) throw_error_code("GetExtendedTcpTable", rc);
    const auto* rows = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(table.data());
    const u_short want_port = ::htons(port);
    const DWORD loopback = ::htonl(INADDR_LOOPBACK);
    // A listener on the loopback address itself is the one a connection
    // reaches before one on every address.
    const MIB_TCPROW_OWNER_PID* found = nullptr;
    for (DWORD i = 0; i < rows->dwNumEntries; ++i) {
        const MIB_TCPROW_OWNER_PID& row = rows->table[i];
        if (static_cast<u_short>(row.dwLocalPort) != want_port) continue;
        if (row.dwLocalAddr == loopback) {
            found = &row;
            break;
        }
        if (row.dwLocalAddr == INADDR_ANY) found = &row;
    }
    if (!found) throw SystemError("nadie escucha en el puerto de la instancia");
    return found->dwOwningPid;
}

}  // namespace

bool peer_is_same_user(std::intptr_t socket_handle) {
    return process_is_same_user(loopback_peer_process_id(static_cast<SOCKET>(socket_handle)));
}

namespace {

std::optional<std::chrono::system_clock::time_point> process_started(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::nullopt;
    // FILETIME counts 100 ns from 1601; the system clock counts from 1970.
    constexpr std::int64_t FROM_1601_TO_1970 = 116444736000000000;
    const std::int64_t ticks =
        (static_cast<std::int64_t>(created.dwHighDateTime) << 32 | created.dwLowDateTime) -
        FROM_1601_TO_1970;
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>(ticks)));
}

}  // namespace

std::optional<std::chrono::system_clock::time_point> peer_process_started(std::intptr_t socket_handle) {
    try {
        const DWORD pid = loopback_peer_process_id(static_cast<SOCKET>(socket_handle));
        const UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
        if (!process) return std::nullopt;
        return process_started(process.get());
    } catch (const SystemError&) {
        return std::nullopt;
    }
}

std::optional<std::chrono::system_clock::time_point> this_process_started() {
    return process_started(::GetCurrentProcess());
}

bool listener_is_same_user(std::uint16_t port) {
    const DWORD pid = loopback_listener_process_id(port);
    // Process 0 is the system's idle task, which holds no socket: the table
    // names no owner (Wine does so for every listening socket).
    if (pid == 0) throw SystemError("el sistema no dice de quién es el socket del puerto");
    return process_is_same_user(pid);
}

}  // namespace orvane::platform

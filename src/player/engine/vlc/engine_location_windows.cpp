/*
 * Builds the ordered list of libvlc.dll paths that VlcApi::load tries in turn, and looks for a
 * plug-in folder beside the executable. Paths stay wide strings while they are probed and
 * compared, and are narrowed only on return. A lookup that fails just drops its place from the
 * list, so a missing registry value or folder is not an error.
 */
#include "player/engine/vlc/engine_location.h"

#include <winsock2.h>
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cwchar>
#include <memory>

#include "platform/platform.h"
#include "platform/windows_text.h"

namespace orvane::player::vlc {

namespace {

using platform::narrow;
using platform::widen;

struct CoTaskFree {
    void operator()(wchar_t* p) const { ::CoTaskMemFree(p); }
};

// A folder that happens to be named libvlc.dll does not pass as the library, nor a plain file as
// the plug-in folder.
bool exists_as(const std::wstring& path, bool want_directory) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    return ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == want_directory;
}

std::wstring join(std::wstring base, const wchar_t* name) {
    if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base += L'\\';
    return base + name;
}

std::optional<std::wstring> program_files() {
    wchar_t* raw = nullptr;
    const HRESULT hr = ::SHGetKnownFolderPath(FOLDERID_ProgramFiles, KF_FLAG_DEFAULT, nullptr, &raw);
    // Owned before the result is checked, because the shell wants the buffer freed even when the
    // call fails.
    std::unique_ptr<wchar_t, CoTaskFree> owned(raw);
    if (FAILED(hr) || !raw) return std::nullopt;
    return std::wstring(raw);
}

// The folder of a 64-bit VLC as its installer records it. Only the native
// registry view is read: a 32-bit engine cannot be loaded into this process.
std::optional<std::wstring> registered_vlc_dir() {
    DWORD size = 0;
    constexpr DWORD flags = RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY;
    const wchar_t* key = L"SOFTWARE\\VideoLAN\\VLC";
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key, L"InstallDir", flags, nullptr, nullptr, &size) !=
            ERROR_SUCCESS ||
        size < sizeof(wchar_t)) {
        return std::nullopt;
    }
    // The size is in bytes and counts the terminator: "C:\VLC" gives 14, so 7 characters here, cut
    // to 6 by the resize below.
    std::wstring dir(size / sizeof(wchar_t), L'\0');
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key, L"InstallDir", flags, nullptr, dir.data(), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    dir.resize(::wcsnlen(dir.c_str(), dir.size()));
    if (dir.empty()) return std::nullopt;
    return dir;
}

// Compares the text without regard to case, as Windows file names usually are; nothing is resolved
// on disk.
bool same_path(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

std::vector<std::string> engine_library_candidates(const std::string& exe_dir) {
    // A forced name replaces the whole list, so nothing else is tried if it fails to load.
    if (auto forced = platform::get_env("ORVANE_LIBVLC"); forced && !forced->empty()) return {*forced};
    std::vector<std::wstring> found;
    const auto add_if_present = [&](const std::wstring& path) {
        if (!exists_as(path, false)) return;
        // The registered folder is often the Program Files one; the earlier entry keeps its place.
        for (const auto& known : found) {
            if (same_path(known, path)) return;
        }
        found.push_back(path);
    };
    if (!exe_dir.empty()) add_if_present(join(widen(exe_dir), L"libvlc.dll"));
    if (auto dir = registered_vlc_dir()) add_if_present(join(*dir, L"libvlc.dll"));
    if (auto programs = program_files()) add_if_present(join(*programs, L"VideoLAN\\VLC\\libvlc.dll"));
    std::vector<std::string> candidates;
    for (const auto& path : found) candidates.push_back(narrow(path));
    // Last, the loader's own search (which includes PATH).
    candidates.push_back("libvlc.dll");
    return candidates;
}

// With no folder here the result is empty, and locate_engine then leaves VLC_PLUGIN_PATH as it
// was.
std::optional<std::string> engine_plugin_dir(const std::string& exe_dir) {
    if (exe_dir.empty()) return std::nullopt;
    const std::wstring dir = join(widen(exe_dir), L"plugins");
    if (!exists_as(dir, true)) return std::nullopt;
    return narrow(dir);
}

}  // namespace orvane::player::vlc

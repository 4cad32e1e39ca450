// UTF-8 <-> UTF-16 conversions and system error texts for the Windows
// platform layer. Windows only.
#pragma once

#ifndef _WIN32
#error "windows_text.h is for Windows builds only"
#endif

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "app/system_error_text.h"
#include "platform/platform.h"

namespace orvane::platform {

// The system's own description of an error code, in the user's language,
// without the line end that the system appends.
inline std::string system_message(DWORD code);

// UTF-8 to UTF-16. Throws SystemError for text that is not valid UTF-8:
// no system name can be spelt by it.
inline std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (n <= 0) throw SystemError("texto UTF-8 no válido: " + system_message(::GetLastError()));
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, out.data(), n);
    return out;
}

// UTF-16 to UTF-8. A lone surrogate (possible in a file name) becomes
// U+FFFD, as the system's own conversion does.
inline std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int size = static_cast<int>(utf16.size());
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

// The reason for a Windows error code, in Spanish whatever the system's
// language (FormatMessage would answer in the user's).
inline std::string system_message(DWORD code) { return windows_error_text(code); }

[[noreturn]] inline void throw_error_code(const std::string& what, DWORD code) {
    throw SystemError(what + ": " + system_message(code));
}

[[noreturn]] inline void throw_last_error(const std::string& what) {
    throw_error_code(what, ::GetLastError());
}

[[noreturn]] inline void throw_wsa_error(const std::string& what) {
    throw_error_code(what, static_cast<DWORD>(::WSAGetLastError()));
}

}  // namespace orvane::platform

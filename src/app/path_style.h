// Which operating system's path rules apply. The rules are written for both
// so that each is tested on any machine; the program uses native_path_style.
#pragma once

namespace orvane {

enum class PathStyle { Posix, Windows };

constexpr PathStyle native_path_style() {
#ifdef _WIN32
    return PathStyle::Windows;
#else
    return PathStyle::Posix;
#endif
}

constexpr char path_separator(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

constexpr bool is_path_separator(char c, PathStyle style) {
    return c == '/' || (style == PathStyle::Windows && c == '\\');
}

}  // namespace orvane

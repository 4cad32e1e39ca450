// How the program's own text files ("radios.json", "last_notice.txt") end
// their lines: as text files do on the system it was built for.
#pragma once

#include <string_view>

namespace orvane {

enum class LineEnd { lf, crlf };

#ifdef _WIN32
inline constexpr LineEnd native_line_end = LineEnd::crlf;
#else
inline constexpr LineEnd native_line_end = LineEnd::lf;
#endif

constexpr std::string_view line_end_text(LineEnd line_end) {
    return line_end == LineEnd::crlf ? "\r\n" : "\n";
}

}  // namespace orvane

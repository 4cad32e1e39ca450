// Case-blind comparison of ASCII text: URL schemes, file extensions and
// hexadecimal digits, whose letters are ASCII whatever the locale (the C
// library's tolower follows the locale). Header-only: the core and the
// services both use it.
#pragma once

#include <cstddef>
#include <string_view>

namespace orvane {

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `text` begins with `lower_prefix`, which is written in lower case,
// in either case.
inline bool starts_with_ascii_nocase(std::string_view text, std::string_view lower_prefix) {
    if (text.size() < lower_prefix.size()) return false;
    for (std::size_t i = 0; i < lower_prefix.size(); ++i) {
        if (ascii_lower(text[i]) != lower_prefix[i]) return false;
    }
    return true;
}

// Whether `text` ends with `lower_suffix`, which is written in lower case,
// in either case.
inline bool ends_with_ascii_nocase(std::string_view text, std::string_view lower_suffix) {
    return text.size() >= lower_suffix.size() &&
           starts_with_ascii_nocase(text.substr(text.size() - lower_suffix.size()), lower_suffix);
}

}  // namespace orvane

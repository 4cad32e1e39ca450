// Unicode white space, for trimming text that comes from outside.
#pragma once

#include <string_view>

namespace orvane {

// The characters with the Unicode White_Space property.
bool is_unicode_space(char32_t c);

// `text` without the characters at its ends for which `is_space` holds.
// A byte that is not part of well-formed UTF-8 counts as text.
std::string_view trim_code_points(std::string_view text, bool (*is_space)(char32_t));

// `text` without the Unicode white space at its ends.
inline std::string_view trim_unicode_space(std::string_view text) {
    return trim_code_points(text, is_unicode_space);
}

}  // namespace orvane

// Unicode white space, for trimming text that comes from outside.
#pragma once

#include <string_view>

namespace orvane {

// The characters with the Unicode White_Space property.
bool is_unicode_space(char32_t c);

// `text` (well-formed UTF-8) without the Unicode white space at its ends.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace orvane

/*
 * Walks UTF-8 text once, one character at a time, and returns the part between the first and last
 * characters that the predicate rejects. Nothing is copied, so the result is valid only as long as
 * the caller's bytes.
 */
#include "app/unicode_space.h"

#include "app/utf8.h"

namespace orvane {

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view trim_code_points(std::string_view text, bool (*is_space)(char32_t)) {
    std::size_t begin = 0;
    std::size_t end = 0;  // one past the last kept character
    bool seen = false;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t len = utf8_sequence_length(text, pos);
        bool space = false;
        if (len == 0) {
            len = 1;  // a stray byte is text, not space
        } else {
            space = is_space(utf8_decode_at(text, pos));
        }
        if (!space) {
            if (!seen) begin = pos;
            seen = true;
            // Moves on at each kept character, so inner spaces survive: for "a b " it becomes 1,
            // then 3, and the last space is left out.
            end = pos + len;
        }
        pos += len;
    }
    return seen ? text.substr(begin, end - begin) : std::string_view{};
}

}  // namespace orvane

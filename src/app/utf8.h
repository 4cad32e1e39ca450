// UTF-8 checks and repairs shared by every reader of outside text.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

// True when `text` is well-formed UTF-8 (no overlongs, no surrogates, nothing
// above U+10FFFF, no cut sequence at the end).
bool is_valid_utf8(std::string_view text);

// `text` with every byte sequence that is not well-formed UTF-8 removed,
// nothing put in its place.
std::string drop_invalid_utf8(std::string_view text);

// `text` for showing: every byte that does not begin a well-formed sequence
// becomes U+FFFD (as GTK's file chooser shows such names), so "canci\xf3n"
// reads "canci\uFFFDn", not another word.
std::string replace_invalid_utf8(std::string_view text);

// Length of the well-formed sequence that starts at text[pos], or 0 when the
// bytes there are not one.
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos);

// Decodes the well-formed sequence at text[pos] (call utf8_sequence_length
// first); returns the code point.
char32_t utf8_decode_at(std::string_view text, std::size_t pos);

void utf8_append(std::string& out, char32_t code_point);

}  // namespace orvane

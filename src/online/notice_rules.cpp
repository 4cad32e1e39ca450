/*
 * Cleans notice texts for comparison, storage and display. notice_to_show passes both the fetched
 * body and the stored copy through notice_text, so a difference in line ends or outer white space
 * does not make a notice new. The text it returns has LF line ends, which notice_file_content and
 * notice_display_text then adapt for the file and the box.
 */
#include "online/notice_rules.h"

#include "app/unicode_space.h"
#include "app/utf8.h"

namespace orvane::online {

std::string normalise_line_ends(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // Skips the LF of a pair, so "a\r\n\r\nb" gives "a\n\nb", with the blank line kept.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string notice_text(std::string_view body) {
    return std::string(trim_unicode_space(normalise_line_ends(body)));
}

std::string stored_notice_text(std::string_view content) {
    if (!is_valid_utf8(content)) {
        throw NoticeError("la copia guardada de la nota no es UTF-8 válido");
    }
    return notice_text(content);
}

std::string notice_file_content(std::string_view notice, LineEnd line_end) {
    if (line_end == LineEnd::lf) return std::string(notice);
    std::string out;
    out.reserve(notice.size() + notice.size() / 8);
    for (const char c : notice) {
        // Expects LF line ends only; a CR already before the LF would be doubled.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string notice_display_text(std::string_view notice) {
    const std::string text = normalise_line_ends(notice);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20) {
            if (c == '\n' || c == '\t') out += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::size_t n = utf8_sequence_length(text, i);
        if (n == 0) {  // not for a valid text; kept out all the same
            ++i;
            continue;
        }
        const char32_t cp = utf8_decode_at(text, i);
        const bool bidi_control = (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
        if (!bidi_control) out.append(text, i, n);
        // Steps over the whole sequence, kept or dropped: U+202E takes three bytes, so i grows by
        // 3.
        i += n;
    }
    return out;
}

std::optional<std::string> notice_to_show(
    std::string_view body, const std::function<std::optional<std::string>()>& read_stored) {
    std::string fetched = notice_text(body);
    if (fetched.empty()) return std::nullopt;
    const std::optional<std::string> content = read_stored();
    // A missing file counts as an empty text, which cannot equal the non-empty fetched one.
    const std::string stored = content ? stored_notice_text(*content) : std::string();
    if (fetched == stored) return std::nullopt;
    return fetched;
}

}  // namespace orvane::online

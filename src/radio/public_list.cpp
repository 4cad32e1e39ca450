/*
 * Turns the directory's text into stations and searches their names without regard to case.
 * parse_public_list() gives the stations, lowered_names() a lower-case name at the same position
 * for each, and filter_names() positions that fit both, so a new station list needs new lowered
 * names. unicode_lower() treats names and query alike, which lets a plain byte search compare
 * them; it has one body for Windows and one built on ICU. Nothing is kept between calls.
 */
#include "radio/public_list.h"

#include "app/unicode_space.h"
#include "app/utf8.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unicode/locid.h>
#include <unicode/unistr.h>
#endif

namespace orvane::radio {

namespace {

// The white space trimmed from each line of the list: Unicode's White_Space
// characters and the four information separators U+001C..U+001F.
bool is_list_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_list_space(std::string_view text) { return trim_code_points(text, is_list_space); }

bool is_station_address(std::string_view line) {
    return line.starts_with("http://") || line.starts_with("https://");
}

}  // namespace

std::vector<Station> parse_public_list(std::string_view text) {
    // Views into `text`; the strings are copied only when a station is made, so the result can
    // outlive `text`.
    std::vector<std::string_view> lines;
    // The last piece ends at text.size(), which moves `start` past it and ends the loop. "a\n"
    // gives "a" and an empty piece, which is dropped; the CR of a CRLF goes with the trimming.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trim_list_space(text.substr(start, end - start));
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }

    std::vector<Station> stations;
    // Asking for i + 1 in range leaves out a last line without a partner, and an empty list gives
    // no stations.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        std::string_view name = lines[i];
        const std::string_view address = lines[i + 1];
        if (!name.ends_with(':') || !is_station_address(address)) continue;
        while (name.ends_with(':')) name.remove_suffix(1);
        stations.push_back(Station{std::string(name), std::string(address)});
    }
    return stations;
}

#ifdef _WIN32
// Windows builds carry no ICU: the system's invariant lower-casing, which
// maps each UTF-16 unit to one. The full mapping has one unconditional
// one-to-many lower case, U+0130 to "i" U+0307, which is spelt out here.
std::string unicode_lower(std::string_view text) {
    std::wstring wide;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t len = utf8_sequence_length(text, pos);
        // A byte that starts no valid sequence is skipped alone, and reading resumes at the next
        // one.
        if (len == 0) {
            ++pos;
            continue;
        }
        const char32_t c = utf8_decode_at(text, pos);
        if (c == 0x130) {
            wide += L'i';
            wide += static_cast<wchar_t>(0x307);
        } else if (c >= 0x10000) {
            // Splits into a surrogate pair: U+10400 less 0x10000 is 0x400, giving 0xD801 and
            // 0xDC00.
            wide += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            wide += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(c);
        }
        pos += len;
    }
    // LCMapStringEx does not accept a source length of zero.
    if (wide.empty()) return {};
    std::wstring lowered(wide.size(), L'\0');
    const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING,
                                wide.data(), static_cast<int>(wide.size()), lowered.data(),
                                static_cast<int>(lowered.size()), nullptr, nullptr, 0);
    // A failed call returns 0, which makes the result empty.
    lowered.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    std::string out;
    for (std::size_t i = 0; i < lowered.size(); ++i) {
        char32_t c = lowered[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < lowered.size()) {
            // Joins the pair again: 0xD801 and 0xDC28 give 0x10000 + 0x400 + 0x28, U+10428. The
            // ++i steps over the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(lowered[++i]) - 0xDC00);
        }
        utf8_append(out, c);
    }
    return out;
}
#else
std::string unicode_lower(std::string_view text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The root locale: the same mapping whatever the user's language.
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}
#endif

std::vector<std::string> lowered_names(const std::vector<Station>& stations) {
    std::vector<std::string> lowered;
    lowered.reserve(stations.size());
    for (const auto& station : stations) lowered.push_back(unicode_lower(station.name));
    return lowered;
}

std::vector<std::size_t> filter_names(const std::vector<std::string>& lowered,
                                      std::string_view query) {
    std::vector<std::size_t> positions;
    positions.reserve(lowered.size());
    if (query.empty()) {
        for (std::size_t i = 0; i < lowered.size(); ++i) positions.push_back(i);
        return positions;
    }
    const std::string needle = unicode_lower(query);
    for (std::size_t i = 0; i < lowered.size(); ++i) {
        // Both sides are UTF-8, so a byte match is a match of whole
        // characters.
        if (lowered[i].find(needle) != std::string::npos) positions.push_back(i);
    }
    return positions;
}

}  // namespace orvane::radio

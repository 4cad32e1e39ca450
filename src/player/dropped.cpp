/*
 * Reads dropped text line by line into playlist locations. Both list readers hand for_each_line a
 * callback that gets the trimmed lines in order and appends what it accepts to a local vector. The
 * URI list reader sends file: lines through file_uri_path, which may refuse them, and tests the
 * rest with is_web_address; the plain text reader uses that test alone.
 */
#include "player/dropped.h"

#include <optional>

#include "app/ascii_case.h"

namespace orvane::player {

namespace {

std::string_view trimmed(std::string_view line) {
    // The carriage return counts as blank because lines are split at the line feed alone, while a
    // URI list ends its lines with both.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    return line;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = ascii_lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The path of a local file URI, or nothing for another host or a path that
// cannot name a file.
std::optional<std::string> file_uri_path(std::string_view uri) {
    // The caller has already matched "file:" in either case, so the prefix is there to remove.
    uri.remove_prefix(std::string_view("file:").size());
    if (uri.starts_with("//")) {
        uri.remove_prefix(2);
        const std::size_t slash = uri.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        const std::string_view host = uri.substr(0, slash);
        // The length test keeps out a longer host that merely begins with localhost.
        const bool local = host.empty() || (host.size() == std::string_view("localhost").size() &&
                                            starts_with_ascii_nocase(host, "localhost"));
        if (!local) return std::nullopt;
        uri.remove_prefix(slash);
    }
    if (!uri.starts_with('/')) return std::nullopt;
    std::string path;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        // "%20" becomes 2 * 16 + 0 = 32, a space; a percent sign without two hex digits after it
        // stays as written.
        if (uri[i] == '%' && i + 2 < uri.size()) {
            const int high = hex_value(uri[i + 1]);
            const int low = hex_value(uri[i + 2]);
            if (high >= 0 && low >= 0) {
                const char byte = static_cast<char>(high * 16 + low);
                if (byte == '\0') return std::nullopt;
                path += byte;
                i += 2;
                continue;
            }
        }
        path += uri[i];
    }
    return path;
}

template <class Take>
void for_each_line(std::string_view text, Take take) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a final line feed, end is npos and substr takes all the remaining text.
        take(trimmed(text.substr(0, end)));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

bool is_web_address(std::string_view text) {
    // The size test refuses a bare scheme with nothing after it.
    return (starts_with_ascii_nocase(text, "http://") && text.size() > 7) ||
           (starts_with_ascii_nocase(text, "https://") && text.size() > 8);
}

std::vector<std::string> dropped_uri_list(std::string_view list) {
    std::vector<std::string> locations;
    for_each_line(list, [&](std::string_view line) {
        if (line.empty() || line.starts_with('#')) return;
        if (starts_with_ascii_nocase(line, "file:")) {
            if (auto path = file_uri_path(line)) locations.push_back(std::move(*path));
        } else if (is_web_address(line)) {
            locations.emplace_back(line);
        }
    });
    return locations;
}

std::vector<std::string> dropped_text(std::string_view text) {
    std::vector<std::string> locations;
    for_each_line(text, [&](std::string_view line) {
        if (is_web_address(line)) locations.emplace_back(line);
    });
    return locations;
}

}  // namespace orvane::player

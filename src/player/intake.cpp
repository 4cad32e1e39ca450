#include "player/intake.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "app/data_dir_rule.h"
#include "app/fs_text.h"
#include "app/unicode_space.h"
#include "app/utf8.h"

namespace fs = std::filesystem;

namespace orvane {

namespace {

bool ends_with_lower(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    const auto tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

void scan_into(const fs::path& dir, const std::string& dir_text, PathStyle style,
               std::vector<std::string>& out) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return;  // a folder that cannot be listed is passed over
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return;
        const fs::directory_entry& entry = *it;
        const std::string name = from_path(entry.path().filename());
        std::error_code type_ec;
        // The entry's own type comes with the listing; only links need a
        // look at their target.
        if (entry.is_symlink(type_ec)) {
            const auto target = fs::status(entry.path(), type_ec);
            if (type_ec || fs::is_directory(target) || !fs::exists(target)) continue;
            if (has_media_extension(name)) out.push_back(join_path(dir_text, name, style));
        } else if (entry.is_directory(type_ec)) {
            scan_into(entry.path(), join_path(dir_text, name, style), style, out);
        } else if (has_media_extension(name)) {
            out.push_back(join_path(dir_text, name, style));
        }
    }
}

bool m3u_line_is_absolute(std::string_view line, PathStyle style) {
    if (style == PathStyle::Windows) {
        auto is_sep = [](char c) { return c == '\\' || c == '/'; };
        if (!line.empty() && is_sep(line[0])) return true;
        return line.size() >= 3 && line[1] == ':' && is_sep(line[2]);
    }
    return !line.empty() && line[0] == '/';
}

std::string parent_folder(std::string_view path, PathStyle style) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (is_path_separator(path[i - 1], style)) return std::string(path.substr(0, i - 1));
    }
    return {};
}

}  // namespace

bool has_media_extension(std::string_view name) {
    static constexpr std::array<std::string_view, 10> extensions = {
        ".mp4", ".mkv", ".avi", ".mp3", ".wav", ".flac", ".mov", ".wmv", ".mpg", ".mpeg"};
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](std::string_view ext) { return ends_with_lower(name, ext); });
}

bool is_m3u_path(std::string_view path) { return ends_with_lower(path, ".m3u"); }

std::vector<std::string> scan_media_folder(const std::string& folder, PathStyle style) {
    std::vector<std::string> found;
    scan_into(to_path(folder), folder, style, found);
    // Byte order of UTF-8 is code-point order.
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> m3u_locations(std::string_view raw, std::string_view list_path,
                                       PathStyle style) {
    const std::string text = drop_invalid_utf8(raw);
    std::string_view rest = text;
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    const std::string folder = parent_folder(list_path, style);
    std::vector<std::string> out;
    while (!rest.empty()) {
        const std::size_t cut = rest.find_first_of("\r\n");
        std::string_view line = rest.substr(0, cut);
        if (cut == std::string_view::npos) {
            rest = {};
        } else {
            const bool crlf = rest[cut] == '\r' && cut + 1 < rest.size() && rest[cut + 1] == '\n';
            rest.remove_prefix(cut + (crlf ? 2 : 1));
        }
        line = trim_unicode_space(line);
        if (line.empty() || line.front() == '#') continue;
        if (m3u_line_is_absolute(line, style) || line.starts_with("http://") ||
            line.starts_with("https://") || line.starts_with("ftp://")) {
            out.emplace_back(line);
        } else {
            out.push_back(folder + path_separator(style) + std::string(line));
        }
    }
    return out;
}

void read_m3u(const std::string& path, const std::function<void(std::string)>& add,
              PathStyle style) {
    std::ifstream in(to_path(path), std::ios::binary);
    if (!in) throw M3uError(std::strerror(errno));
    // Read through the stream itself: copying its buffer into another stream
    // would take a read error for the end of the file.
    std::string content;
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk), in.gcount() > 0) {
        content.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) throw M3uError(std::strerror(errno));
    for (auto& location : m3u_locations(content, path, style)) add(std::move(location));
}

bool is_stream_address(std::string_view location) {
    const std::size_t colon = location.find("://");
    if (colon == std::string_view::npos || colon == 0) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!alpha(location[0])) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = location[i];
        if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

}  // namespace orvane

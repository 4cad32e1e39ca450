#include "player/intake.h"

#include <algorithm>

#include "app/fs_text.h"
#include "app/paths.h"
#include "app/unicode_space.h"
#include "app/utf8.h"
#include "app/whole_file.h"

namespace fs = std::filesystem;

namespace orvane {

namespace {

// An entry of a folder that the walk goes on with: a media file, or a
// folder to walk. Its key sorts it among its siblings as its full path
// sorts among every path found: a folder's name carries the separator that
// follows it in its paths. Sorting each folder's short names so, and
// walking in that order, gives the paths in byte order without comparing
// their long shared beginnings.
struct Listed {
    std::string key;
    bool folder;
};

// False once the walk must stop: the budget's entries are used up, or a
// file was found with no row left for it.
bool scan_into(const fs::path& dir, const std::string& dir_text, PathStyle style,
               IntakeBudget& budget, std::vector<std::string>& out) {
    std::vector<Listed> listed;
    bool walk_on = true;
    {
        std::error_code ec;
        fs::directory_iterator it(dir, ec);
        if (ec) return true;  // a folder that cannot be listed is passed over
        for (const fs::directory_iterator end; it != end; it.increment(ec)) {
            if (ec) break;  // what was listed is still taken
            if (!budget.look_at_entry()) {
                walk_on = false;
                break;
            }
            const fs::directory_entry& entry = *it;
            std::string name = listed_name(entry.path());
            std::error_code type_ec;
            // The entry's own type comes with the listing; only links need
            // a look at their target.
            if (entry.is_symlink(type_ec)) {
                if (!has_media_extension(name)) continue;
                const auto target = fs::status(entry.path(), type_ec);
                if (type_ec || fs::is_directory(target) || !fs::exists(target)) continue;
                listed.push_back({std::move(name), false});
            } else if (entry.is_directory(type_ec)) {
                name += path_separator(style);
                listed.push_back({std::move(name), true});
            } else if (has_media_extension(name)) {
                listed.push_back({std::move(name), false});
            }
        }
    }
    std::sort(listed.begin(), listed.end(),
              [](const Listed& a, const Listed& b) { return a.key < b.key; });
    for (Listed& item : listed) {
        if (item.folder) {
            item.key.pop_back();
            if (!scan_into(dir / to_path(item.key), join_path(dir_text, item.key, style), style,
                           budget, out)) {
                return false;
            }
        } else {
            if (out.size() >= budget.rows_left()) {
                budget.cut_rows();
                return false;
            }
            out.push_back(join_path(dir_text, item.key, style));
        }
    }
    return walk_on;
}

bool m3u_line_is_absolute(std::string_view line, PathStyle style) {
    if (style == PathStyle::Windows) {
        auto is_sep = [](char c) { return c == '\\' || c == '/'; };
        if (!line.empty() && is_sep(line[0])) return true;
        return line.size() >= 3 && line[1] == ':' && is_sep(line[2]);
    }
    return !line.empty() && line[0] == '/';
}

}  // namespace

std::vector<std::string> scan_media_folder(const std::string& folder, PathStyle style,
                                           IntakeBudget& budget) {
    std::vector<std::string> found;
    // Found in byte order, which for UTF-8 is code-point order.
    scan_into(to_path(folder), folder, style, budget, found);
    budget.take_rows(found.size());
    return found;
}

std::vector<std::string> scan_media_folder(const std::string& folder, PathStyle style) {
    IntakeBudget budget;
    return scan_media_folder(folder, style, budget);
}

void for_each_m3u_location(std::string_view raw, std::string_view list_path, PathStyle style,
                           const std::function<bool(std::string)>& take) {
    const std::string text = drop_invalid_utf8(raw);
    std::string_view rest = text;
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    const std::string folder = parent_folder(list_path, style);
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
        const bool as_is = m3u_line_is_absolute(line, style) || m3u_line_is_address(line);
        // The folder and the line with one separator between, even where
        // the folder is empty (a list at the root): the line is never read
        // as a path of its own.
        if (!take(as_is ? std::string(line) : folder + path_separator(style) + std::string(line))) {
            return;
        }
    }
}

std::vector<std::string> m3u_locations(std::string_view raw, std::string_view list_path,
                                       PathStyle style) {
    std::vector<std::string> out;
    for_each_m3u_location(raw, list_path, style, [&](std::string location) {
        out.push_back(std::move(location));
        return true;
    });
    return out;
}

void read_m3u(const std::string& path, const std::function<void(std::string)>& add, PathStyle style,
              IntakeBudget& budget) {
    const std::uintmax_t max_bytes = budget.limits().max_list_bytes;
    std::string content;
    try {
        content = read_whole_file(path, max_bytes);
    } catch (const FileReadError& e) {
        if (e.kind == FileReadError::Kind::too_large) {
            throw M3uError("la lista supera el tamaño máximo de " + std::to_string(max_bytes >> 20) +
                           " MB");
        }
        throw M3uError(e.what());
    }
    for_each_m3u_location(content, path, style, [&](std::string location) {
        if (budget.rows_left() == 0) {
            budget.cut_rows();
            return false;
        }
        add(std::move(location));
        budget.take_rows(1);
        return true;
    });
}

void read_m3u(const std::string& path, const std::function<void(std::string)>& add,
              PathStyle style) {
    IntakeBudget budget;
    read_m3u(path, add, style, budget);
}

bool m3u_line_is_address(std::string_view line) {
    return line.starts_with("http://") || line.starts_with("https://") || line.starts_with("ftp://");
}

bool is_stream_address(std::string_view location) {
    const std::size_t colon = location.find("://");
    if (colon == std::string_view::npos || colon < 2) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!alpha(location[0])) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = location[i];
        if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

bool takes_in_by_name(const std::vector<std::string>& paths,
                      const std::function<bool(const std::string&)>& is_plain_file) {
    return std::all_of(paths.begin(), paths.end(), [&](const std::string& path) {
        return is_stream_address(path) || (!is_m3u_path(path) && is_plain_file(path));
    });
}

}  // namespace orvane

#include "player/media_types.h"

#include <algorithm>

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

}  // namespace

bool has_media_extension(std::string_view name) {
    return std::any_of(MEDIA_EXTENSIONS.begin(), MEDIA_EXTENSIONS.end(),
                       [&](const MediaExtension& m) { return ends_with_lower(name, m.extension); });
}

bool is_m3u_path(std::string_view path) { return ends_with_lower(path, ".m3u"); }

std::string media_file_wildcard() {
    std::string patterns;
    for (const MediaExtension& m : MEDIA_EXTENSIONS) {
        if (!m.in_file_dialog) continue;
        if (!patterns.empty()) patterns += ';';
        patterns += '*';
        patterns += m.extension;
    }
    return "Media files (" + patterns + ")|" + patterns + "|All files (*.*)|*.*";
}

}  // namespace orvane

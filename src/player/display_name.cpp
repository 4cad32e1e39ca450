/*
 * Scans a location once, moving the start of the name past each separator, so the last one wins.
 */
#include "player/display_name.h"

namespace orvane {

std::string display_name(std::string_view location, PathStyle style) {
    std::size_t start = 0;
    // "C:a.mp3" has no separator, yet gives "a.mp3".
    if (style == PathStyle::Windows && location.size() >= 2 && location[1] == ':') start = 2;
    for (std::size_t i = start; i < location.size(); ++i) {
        if (is_path_separator(location[i], style)) start = i + 1;
    }
    return std::string(location.substr(start));
}

}  // namespace orvane

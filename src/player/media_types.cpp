/*
 * Judges files by the ending of their names, ignoring ASCII case and opening nothing, and builds
 * the dialog's filter from the same table.
 */
#include "player/media_types.h"

#include <algorithm>

#include "app/ascii_case.h"

namespace orvane {

bool has_media_extension(std::string_view name) {
    return std::any_of(MEDIA_EXTENSIONS.begin(), MEDIA_EXTENSIONS.end(),
                       [&](const MediaExtension& m) { return ends_with_ascii_nocase(name, m.extension); });
}

bool is_m3u_path(std::string_view path) { return ends_with_ascii_nocase(path, ".m3u"); }

std::string media_file_wildcard() {
    std::string patterns;
    for (const MediaExtension& m : MEDIA_EXTENSIONS) {
        if (!m.in_file_dialog) continue;
        // Goes before each pattern but the first, so the text starts "*.mp4;*.mkv" with no leading
        // separator.
        if (!patterns.empty()) patterns += ';';
        patterns += '*';
        patterns += m.extension;
    }
    return "Media files (" + patterns + ")|" + patterns + "|All files (*.*)|*.*";
}

}  // namespace orvane

// The files the program knows by their names: the media files that the
// folder scan takes (the open-file dialog filters on a short list of them)
// and the M3U lists.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace orvane {

struct MediaExtension {
    std::string_view extension;  // lower case, with its dot
    bool in_file_dialog;         // one of the open-file dialog's patterns
};

inline constexpr std::array<MediaExtension, 10> MEDIA_EXTENSIONS = {{
    {".mp4", true},
    {".mkv", true},
    {".avi", true},
    {".mp3", true},
    {".wav", true},
    {".flac", false},
    {".mov", false},
    {".wmv", false},
    {".mpg", false},
    {".mpeg", false},
}};

// True when the file name, lower-cased, ends with one of MEDIA_EXTENSIONS.
bool has_media_extension(std::string_view name);

// True when `path`, lower-cased, ends with ".m3u".
bool is_m3u_path(std::string_view path);

// The open-file dialog's filter: "Media files (…)" over the dialog's
// extensions, chosen at start, then "All files (*.*)".
std::string media_file_wildcard();

}  // namespace orvane

// Turning what the user names (folders, M3U lists, files) into playlist
// locations.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/path_style.h"

namespace orvane {

// A list that cannot be opened or read; what() describes why.
struct M3uError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// True when the file name, lower-cased, ends with one of the media
// extensions the folder scan takes.
bool has_media_extension(std::string_view name);

// True when `path`, lower-cased, ends with ".m3u".
bool is_m3u_path(std::string_view path);

// Every media file under `folder` at any depth, as full paths built from
// `folder` unchanged, sorted in code-point order. Folders that cannot be
// listed are skipped; links to folders are neither entered nor taken.
std::vector<std::string> scan_media_folder(const std::string& folder,
                                           PathStyle style = native_path_style());

// The locations of an M3U list's text, in order. `list_path` gives the
// folder that relative lines are joined to.
std::vector<std::string> m3u_locations(std::string_view content, std::string_view list_path,
                                       PathStyle style = native_path_style());

// Reads the list at `path` and hands each location to `add` as it is read.
// Throws M3uError when the file cannot be opened or read.
void read_m3u(const std::string& path, const std::function<void(std::string)>& add,
              PathStyle style = native_path_style());

// True when a location names a stream (a scheme followed by "://") rather
// than a local path.
bool is_stream_address(std::string_view location);

}  // namespace orvane

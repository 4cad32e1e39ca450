// Path texts under either system's rules, and where the per-user data
// folder and its files lie. Texts only: nothing here touches the disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/path_style.h"

namespace orvane {

inline constexpr const char* APP_DATA_FOLDER_NAME = "Orvane Media Player";
// The files the program keeps in the data folder.
inline constexpr const char* STATIONS_FILE_NAME = "radios.json";
inline constexpr const char* NOTICE_FILE_NAME = "last_notice.txt";
// The lock that saves of the stations file take turns on, beside it.
inline constexpr const char* STATIONS_LOCK_NAME = "radios.json.lock";

// `base` joined with `name` by the platform's separator, without doubling
// a separator that `base` already ends with; `name` alone when `base` is
// empty.
std::string join_path(const std::string& base, const std::string& name, PathStyle style);

// What comes before the last separator of `path` (so "" for "/x" and for a
// bare name); the separator itself is not kept.
std::string parent_folder(std::string_view path, PathStyle style);

// The data folder's path: under Windows rules APPDATA (or, when it is unset
// or empty, home\AppData\Roaming) joined with the folder name; elsewhere the
// home folder itself joined with it.
std::string app_data_dir_path(PathStyle style, const std::optional<std::string>& appdata,
                              const std::string& home);

// Where one of the data folder's files (the names above) lies in the data
// folder `data_dir`.
std::string data_file_path(const std::string& data_dir, std::string_view name,
                           PathStyle style = native_path_style());

}  // namespace orvane

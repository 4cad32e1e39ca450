// Where the per-user data folder lies.
#pragma once

#include <optional>
#include <string>

#include "app/path_style.h"

namespace orvane {

inline constexpr const char* APP_DATA_FOLDER_NAME = "Orvane Media Player";

// The data folder's path: under Windows rules APPDATA (or, when it is unset
// or empty, home\AppData\Roaming) joined with the folder name; elsewhere the
// home folder itself joined with it.
std::string app_data_dir_path(PathStyle style, const std::optional<std::string>& appdata,
                              const std::string& home);

// `base` joined with `name` by the platform's separator, without doubling
// a separator that `base` already ends with.
std::string join_path(const std::string& base, const std::string& name, PathStyle style);

}  // namespace orvane

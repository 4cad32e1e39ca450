/*
 * Composes the data folder and its files through join_path, so the separator rules of both systems
 * sit in one place.
 */
#include "app/paths.h"

namespace orvane {

std::string join_path(const std::string& base, const std::string& name, PathStyle style) {
    if (base.empty()) return name;
    if (is_path_separator(base.back(), style)) return base + name;
    return base + path_separator(style) + name;
}

std::string parent_folder(std::string_view path, PathStyle style) {
    for (std::size_t i = path.size(); i > 0; --i) {
        // For "/a/b" the loop stops at i = 3, since path[2] is the slash, and substr(0, 2) gives
        // "/a".
        if (is_path_separator(path[i - 1], style)) return std::string(path.substr(0, i - 1));
    }
    return {};
}

std::string app_data_dir_path(PathStyle style, const std::optional<std::string>& appdata,
                              const std::string& home) {
    std::string base;
    if (style == PathStyle::Windows) {
        // An empty APPDATA must not pass: join_path would then return the bare folder name, a
        // relative path.
        base = (appdata && !appdata->empty())
                   ? *appdata
                   : join_path(join_path(home, "AppData", style), "Roaming", style);
    } else {
        base = home;
    }
    return join_path(base, APP_DATA_FOLDER_NAME, style);
}

std::string data_file_path(const std::string& data_dir, std::string_view name, PathStyle style) {
    return join_path(data_dir, std::string(name), style);
}

}  // namespace orvane

/*
 * Works out the data folder from the environment and home folder, creates it if absent, and falls
 * back to the working directory, then to ".".
 */
#include "app/service/app_data_dir.h"
#include "app/system_error_text.h"

#include <filesystem>

#include "app/diagnostics.h"
#include "app/fs_text.h"
#include "app/paths.h"
#include "platform/platform.h"

namespace orvane::app {

std::string get_app_data_dir() {
    constexpr PathStyle style = native_path_style();
    const auto appdata = style == PathStyle::Windows ? platform::get_env("APPDATA") : std::nullopt;
    const std::string dir = app_data_dir_path(style, appdata, platform::home_dir());
    const auto fs_dir = to_path(dir);
    std::error_code ec;
    // Anything already there, even a plain file, is taken as it is.
    if (std::filesystem::exists(std::filesystem::symlink_status(fs_dir, ec))) return dir;
    // Reached also when the look-up failed, as an unknown status does not count as existing; this
    // call resets ec, so only its own error is tested below.
    std::filesystem::create_directories(fs_dir, ec);
    if (ec) {
        diagnostic("No se pudo crear la carpeta de datos: " + error_code_text(ec));
        try {
            return platform::current_dir();
        } catch (const platform::SystemError&) {
            return ".";
        }
    }
    return dir;
}

}  // namespace orvane::app

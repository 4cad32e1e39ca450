#include "player/engine/vlc/engine_location.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/fs_text.h"
#include "platform/platform.h"

namespace orvane::player::vlc {

namespace {

// Where the VLC installer puts the engine and its plug-ins.
constexpr const char* INSTALLED_ENGINE = "/Applications/VLC.app/Contents/MacOS/lib/libvlc.dylib";
constexpr const char* INSTALLED_PLUGINS = "/Applications/VLC.app/Contents/MacOS/plugins";

bool exists_as(const std::string& path, bool want_directory) {
    std::error_code ec;
    const auto status = std::filesystem::status(to_path(path), ec);
    if (ec) return false;
    return want_directory ? std::filesystem::is_directory(status)
                          : std::filesystem::is_regular_file(status);
}

std::string join(const std::string& dir, const char* name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool forced() {
    const auto name = platform::get_env("ORVANE_LIBVLC");
    return name && !name->empty();
}

}  // namespace

std::vector<std::string> engine_library_candidates(const std::string& exe_dir) {
    if (forced()) return {*platform::get_env("ORVANE_LIBVLC")};
    std::vector<std::string> candidates;
    if (!exe_dir.empty()) {
        const std::string beside = join(exe_dir, "libvlc.dylib");
        if (exists_as(beside, false)) candidates.push_back(beside);
    }
    if (exists_as(INSTALLED_ENGINE, false) &&
        std::find(candidates.begin(), candidates.end(), INSTALLED_ENGINE) == candidates.end()) {
        candidates.emplace_back(INSTALLED_ENGINE);
    }
    // Last, the loader's own search (DYLD_LIBRARY_PATH and its fallbacks).
    candidates.emplace_back("libvlc.dylib");
    return candidates;
}

std::optional<std::string> engine_plugin_dir(const std::string& exe_dir) {
    if (!exe_dir.empty()) {
        const std::string beside = join(exe_dir, "plugins");
        if (exists_as(beside, true)) return beside;
    }
    // The plug-ins of the installed VLC belong to its own engine only: they
    // are named when that engine is the one engine_library_candidates puts
    // first, because loaded into another program the engine is not sure to
    // find the folder by itself.
    if (forced()) return std::nullopt;
    if (!exe_dir.empty() && exists_as(join(exe_dir, "libvlc.dylib"), false)) return std::nullopt;
    if (exists_as(INSTALLED_ENGINE, false) && exists_as(INSTALLED_PLUGINS, true)) {
        return std::string(INSTALLED_PLUGINS);
    }
    return std::nullopt;
}

}  // namespace orvane::player::vlc

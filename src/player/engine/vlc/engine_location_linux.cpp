#include "player/engine/vlc/engine_location.h"

#include "platform/platform.h"

namespace orvane::player::vlc {

std::vector<std::string> engine_library_candidates(const std::string&) {
    // The distribution's engine, by its versioned name first so that only
    // the runtime package (not the -dev link) is needed.
    if (auto forced = platform::get_env("ORVANE_LIBVLC"); forced && !forced->empty()) return {*forced};
    return {"libvlc.so.5", "libvlc.so"};
}

std::optional<std::string> engine_plugin_dir(const std::string&) { return std::nullopt; }

}  // namespace orvane::player::vlc

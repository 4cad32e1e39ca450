#include "player/engine/vlc/vlc_engine.h"

#include "app/fs_text.h"
#include "platform/platform.h"
#include "player/engine/vlc/engine_location.h"
#include "player/engine/vlc/vlc_player.h"

namespace orvane::player::vlc {

EngineLocation locate_engine() {
    // The library and plug-in folder beside the executable where the
    // location rules find them, else the installed ones.
    std::string exe_dir;
    try {
        exe_dir = from_path(to_path(platform::executable_path()).parent_path());
    } catch (const platform::SystemError&) {
        // Without our own folder only the installed engine can be found.
    }
    EngineLocation where{engine_library_candidates(exe_dir), engine_plugin_dir(exe_dir)};
    // Read by the engine when its instance is made; set first so that the
    // folder beside us wins.
    if (where.plugin_dir) platform::set_env("VLC_PLUGIN_PATH", *where.plugin_dir);
    return where;
}

std::unique_ptr<Engine> make_engine(const EngineLocation& where,
                                    const std::vector<std::string>& options, HeaderWaits waits) {
    return std::make_unique<VlcPlayer>(std::make_unique<VlcInstance>(where.libraries, options),
                                       waits);
}

std::unique_ptr<Engine> make_engine(const std::vector<std::string>& options, HeaderWaits waits) {
    return make_engine(locate_engine(), options, waits);
}

}  // namespace orvane::player::vlc

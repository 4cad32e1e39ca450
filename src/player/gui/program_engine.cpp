// The one place that chooses the program's engine.
#include "player/gui/program_engine.h"

#include <string>
#include <vector>

#include "player/engine/vlc/vlc_engine.h"
#include "player/gui/video_output_probe.h"
#include "player/video_output.h"

namespace orvane::player {

EngineFactory program_engine() {
    return [] {
        std::vector<std::string> options = engine_options(probe_display());
        // The player holds off the screen saver and sleep itself, by what
        // plays (gui/desktop_integration.h): the engine's own hold, for its
        // video output alone, would be a second owner.
        options.emplace_back("--no-disable-screensaver");
        return vlc::make_engine(options);
    };
}

}  // namespace orvane::player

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
        // The window hides the pointer in full screen (view_commands.cpp).
        // The engine's own hiding, after a second over its picture
        // anywhere, never shows the pointer again here: the window holds
        // the pointer's button events, so the engine hears no moves.
        options.push_back("--mouse-hide-timeout=2147483647");
        return vlc::make_engine(options);
    };
}

}  // namespace orvane::player

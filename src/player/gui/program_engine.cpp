// The one place that chooses the program's engine.
#include "player/gui/program_engine.h"

#include "player/engine/vlc/vlc_engine.h"
#include "player/gui/video_output_probe.h"
#include "player/video_output.h"

namespace orvane::player {

EngineFactory program_engine() {
    return [] { return vlc::make_engine(engine_options(probe_display())); };
}

}  // namespace orvane::player

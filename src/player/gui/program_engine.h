// The engine the program plays with, as the main window is handed it.
#pragma once

#include "player/engine/engine.h"

namespace orvane::player {

// libVLC, found by its location rules, drawing through the video output
// chosen for this display. Needs the GUI toolkit started (the display
// open) when the factory is called.
EngineFactory program_engine();

}  // namespace orvane::player

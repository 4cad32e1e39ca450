// The engine the program plays with, as the main window is handed it.
#pragma once

#include <optional>
#include <string>

#include "player/engine/engine.h"

namespace orvane::player {

// libVLC, found by its location rules, drawing through the video output
// chosen for this display. Needs the GUI toolkit started (the display
// open) when the factory is called.
EngineFactory program_engine();

// The same engine, begun now on a task of its own so that it is made while
// the window is built, and `first_location` (what the launch plays first,
// when it names something) read ahead there (Engine::prepare). The factory
// returned waits for it and throws what making it threw. Call on the GUI
// thread with the toolkit started: the display is probed and the
// environment set here, before the task starts.
EngineFactory start_program_engine(std::optional<std::string> first_location);

}  // namespace orvane::player

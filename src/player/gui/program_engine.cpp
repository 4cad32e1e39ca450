// The one place that chooses the program's engine.
#include "player/gui/program_engine.h"

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player/engine/vlc/vlc_engine.h"
#include "player/gui/video_output_probe.h"
#include "player/video_output.h"

namespace orvane::player {

namespace {

// Asks the display (through the toolkit's connection, so on the GUI thread).
std::vector<std::string> program_options() {
    std::vector<std::string> options = engine_options(probe_display());
    // The player holds off the screen saver and sleep itself, by what
    // plays (gui/desktop_integration.h): the engine's own hold, for its
    // video output alone, would be a second owner.
    options.emplace_back("--no-disable-screensaver");
    return options;
}

}  // namespace

EngineFactory program_engine() {
    return [] { return vlc::make_engine(program_options()); };
}

EngineFactory start_program_engine(std::optional<std::string> first_location) {
    // The task loads the library, makes the instance and its player and
    // reads the first file's headers (together a third of the time to the
    // first picture). It starts after the toolkit, whose start changes the
    // environment and the locale.
    auto making = std::make_shared<std::future<std::unique_ptr<Engine>>>(std::async(
        std::launch::async, [where = vlc::locate_engine(), options = program_options(),
                             first = std::move(first_location)] {
            std::unique_ptr<Engine> engine = vlc::make_engine(where, options);
            if (first) engine->prepare(*first);
            return engine;
        }));
    return [making] { return making->get(); };
}

}  // namespace orvane::player

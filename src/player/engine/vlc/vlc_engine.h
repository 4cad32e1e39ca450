// Making the libVLC engine. This header names no libVLC type, so the code
// that chooses the engine needs none of the library's headers.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/engine/engine.h"

namespace orvane::player::vlc {

// Where the engine is, by the location rules (engine_location.h) for the
// running executable.
struct EngineLocation {
    std::vector<std::string> libraries;
    std::optional<std::string> plugin_dir;
};

// How long the engine waits for a local file's headers (to size its video
// decoder, player/decoder_threads.h) before it plays the file with the
// engine's own thread count: when the file is set (the window waits), and
// when it is read ahead at start-up (the window's showing waits).
struct HeaderWaits {
    std::chrono::milliseconds when_set{200};
    std::chrono::milliseconds ahead{100};
};

// Finds the engine and points its plug-in search at the folder found, an
// environment variable the engine reads when it starts. Setting a variable
// is not safe while another thread reads the environment: called on the
// thread that owns it, before the engine is made.
EngineLocation locate_engine();

// The engine at `where`, started with the engine's own command-line
// `options`. Throws EngineMissing when no library loads, EngineError when
// the instance or its player cannot be made. Reads the environment without
// changing it, so it may run on a task of its own.
std::unique_ptr<Engine> make_engine(const EngineLocation& where,
                                    const std::vector<std::string>& options,
                                    HeaderWaits waits = {});

// Both on the calling thread.
std::unique_ptr<Engine> make_engine(const std::vector<std::string>& options,
                                    HeaderWaits waits = {});

}  // namespace orvane::player::vlc

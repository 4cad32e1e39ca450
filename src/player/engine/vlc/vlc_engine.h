// Making the libVLC engine. This header names no libVLC type, so the code
// that chooses the engine needs none of the library's headers.
#pragma once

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
                                    const std::vector<std::string>& options);

// Both on the calling thread.
std::unique_ptr<Engine> make_engine(const std::vector<std::string>& options);

}  // namespace orvane::player::vlc

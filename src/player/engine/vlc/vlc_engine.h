// Making the libVLC engine. This header names no libVLC type, so the code
// that chooses the engine needs none of the library's headers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "player/engine/engine.h"

namespace orvane::player::vlc {

// The engine found by the location rules (engine_location.h) for the
// running executable, started with the engine's own command-line
// `options`. Throws EngineMissing when no library loads, EngineError when
// the instance or its player cannot be made.
std::unique_ptr<Engine> make_engine(const std::vector<std::string>& options);

}  // namespace orvane::player::vlc

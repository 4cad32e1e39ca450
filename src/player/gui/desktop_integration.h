// The desktop's media controls and the hold on the screen saver and sleep,
// as the system at hand offers them, behind one NowPlayingListener: the
// window publishes what it plays and runs the commands it is handed, and
// never learns which system's controls exist.
#pragma once

#include <cstdint>
#include <memory>

#include "player/now_playing.h"

namespace orvane::player::gui {

// `window` is the main window's native handle.
std::unique_ptr<NowPlayingListener> start_desktop_integration(MediaCommandSink commands,
                                                              PositionSource position,
                                                              std::uintptr_t window);

}  // namespace orvane::player::gui

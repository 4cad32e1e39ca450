// The display facts the choice of video output rests on (see
// player/video_output.h).
#pragma once

#include "player/video_output.h"

namespace orvane::player {

// Needs the GUI toolkit started (the display open).
DisplayFacts probe_display();

}  // namespace orvane::player

// The still copy of a paused video, shown in the video panel while the
// engine holds the video (see Engine::hold_video): a paused picture then
// costs nothing, where the engine would redraw it about 13 times a second.
#pragma once

#include <wx/image.h>

#include "player/engine/engine.h"

class wxPanel;

namespace orvane::player::gui {

class PausedStill {
public:
    // Paints `video_panel` (below the engine's own window, it is seen only
    // while the engine holds a paused video or shows nothing).
    PausedStill(wxPanel* video_panel, Engine& engine);

    // Copies the paused picture and has the engine hold its video; nothing
    // when the engine shows no paused video or the copy fails (the engine
    // then keeps drawing: costly, but what shows is right).
    void hold();
    // The copy goes once the engine draws again.
    void drop_if_released();

private:
    void paint();

    wxPanel* video_panel_;
    Engine& engine_;
    wxImage still_;
};

}  // namespace orvane::player::gui

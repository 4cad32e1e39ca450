// Files, folders, M3U lists and web addresses dropped anywhere on a window.
#pragma once

#include <functional>
#include <string>
#include <vector>

class wxWindow;

namespace orvane::player::gui {

// A drop over `root` or any control in it that takes no drop itself hands
// its locations, in the drop's order (player/dropped.h reads them), to
// `take`, once the drop has been answered.
void bind_drop_target(wxWindow* root, std::function<void(std::vector<std::string>)> take);

}  // namespace orvane::player::gui

// The main window as start-up sees it: made, shown, then handed the command
// line, without start-up knowing the window's class.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/service/loopback_socket.h"

class wxFrame;

namespace orvane::player::gui {

struct MainWindow {
    // Hidden until shown; the toolkit destroys it when it is closed.
    wxFrame* frame = nullptr;
    // Takes in the command line's paths and plays the first entry; called
    // once, as the window is shown.
    std::function<void()> load_command_line;
    // Whether load_command_line reads nothing first (no folder, no list,
    // the first file read ahead), so that it may come before the showing.
    bool loads_at_once = false;
};

// Builds the program's main window with the program's engine, keeping
// `args_absolute` for load_command_line.
MainWindow create_main_window(std::vector<std::string> args_absolute,
                              std::optional<orvane::app::LoopbackSocket> claimed_port = std::nullopt);

}  // namespace orvane::player::gui

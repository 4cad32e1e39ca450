// The GUI half of the program: the wx application, the main window and the
// event loop, entered once the launcher has prepared the process and found
// no instance running.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/service/loopback_socket.h"

namespace orvane::app {

// Shows the main window for `args_absolute` and runs the event loop until
// it closes; returns the exit status. The toolkit is given `argv0` alone:
// it never sees, converts or strips the paths, which follow the program's
// own rules. `claimed_port`: the instance port, when the launch claimed it
// (claim_instance_port), for the window's listener to serve.
int run_gui(const std::string& argv0, std::vector<std::string> args_absolute,
            std::optional<LoopbackSocket> claimed_port = std::nullopt);

}  // namespace orvane::app

// The GUI half of the program: the wx application, the main window and the
// event loop, entered once the launcher has prepared the process and found
// no instance running.
#pragma once

#include <string>
#include <vector>

namespace orvane::app {

// Shows the main window for `args_absolute` and runs the event loop until
// it closes; returns the exit status. The toolkit is given `argv0` alone:
// it never sees, converts or strips the paths, which follow the program's
// own rules.
int run_gui(const std::string& argv0, std::vector<std::string> args_absolute);

}  // namespace orvane::app

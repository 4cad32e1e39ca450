// The GUI program, started by the launcher (src/app/front/main.cpp) in its
// own process once the launcher has made the arguments absolute, prepared
// the environment and found no instance running. Its arguments are those
// absolute paths, passed on as they are; it is not meant to be started by
// hand.
#include <string>
#include <vector>

#include "app/gui/gui_entry.h"
#include "app/service/diagnostic_writer.h"

int main(int argc, char** argv) {
    orvane::app::start_diagnostic_writer();
    std::vector<std::string> args_absolute;
    for (int i = 1; i < argc; ++i) args_absolute.emplace_back(argv[i]);
    return orvane::app::run_gui(argc > 0 ? argv[0] : "orvane-media-player", std::move(args_absolute));
}

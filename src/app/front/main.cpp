// The program's entry point: the start-up sequence up to the instance probe
// and the hand-off. It links no GUI library, so a second launch hands its
// paths over without loading the toolkit; a first launch then becomes the
// GUI program (same process, the toolkit loaded only now). Where the GUI
// is linked into this executable (ORVANE_GUI_IN_EXE: Windows, and test
// builds), it is called directly instead.
#include <optional>
#include <string>
#include <vector>

#include "app/args.h"
#include "app/diagnostics.h"
#include "app/fs_text.h"
#include "app/service/diagnostic_writer.h"
#include "app/service/instance_client.h"
#include "app/service/instance_server.h"
#include "platform/platform.h"

#ifdef ORVANE_GUI_IN_EXE
#include "app/gui/gui_entry.h"
#endif

namespace {

// Puts the executable's folder first in PATH, so the engine and anything it
// loads are found beside us before anywhere else.
void prefix_path(const std::string& exe_dir) {
    const char sep = orvane::native_path_style() == orvane::PathStyle::Windows ? ';' : ':';
    const auto old = orvane::platform::get_env("PATH");
    orvane::platform::set_env("PATH", exe_dir + sep + old.value_or(""));
}

#ifndef ORVANE_GUI_IN_EXE
// Beside us in a build tree or a portable copy; in the private library
// folder of an installed tree (bin/ and lib/orvane-media-player/).
std::vector<std::string> gui_program_candidates(const std::string& exe_dir) {
    const auto dir = orvane::to_path(exe_dir);
    return {orvane::from_path(dir / "orvane-media-player-gui"),
            orvane::from_path(dir.parent_path() / "lib" / "orvane-media-player" /
                              "orvane-media-player-gui")};
}

int start_gui_program(const std::string& exe_dir, const std::string& argv0,
                      const std::vector<std::string>& args_absolute) {
    std::string why = "no se encontró orvane-media-player-gui";
    for (const auto& candidate : gui_program_candidates(exe_dir)) {
        if (!orvane::regular_file_at(candidate)) continue;
        // Lines still queued would be lost with this process image.
        orvane::app::drain_diagnostic_writer();
        try {
            orvane::platform::exec_program(candidate, argv0, args_absolute);
        } catch (const orvane::platform::SystemError& e) {
            why = e.what();
        }
    }
    orvane::diagnostic("No se pudo iniciar la ventana: " + why);
    orvane::app::drain_diagnostic_writer();
    return 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    namespace platform = orvane::platform;
    // Before anything opens a file: a closed standard output must not be
    // taken over by one.
    orvane::app::start_diagnostic_writer();

    std::string launch_dir;
    try {
        launch_dir = platform::current_dir();
    } catch (const platform::SystemError&) {
        launch_dir = "/";
    }
    const std::vector<std::string> args_absolute = orvane::make_args_absolute(
        platform::command_line_args(argc, argv), launch_dir, orvane::native_path_style(),
        platform::drive_current_dir);

    std::string exe_dir;
    try {
        exe_dir = orvane::from_path(orvane::to_path(platform::executable_path()).parent_path());
        // If the folder cannot be entered we stay where we were launched;
        // nothing below depends on the working directory but the data
        // folder's fallback.
        platform::change_dir(exe_dir);
        prefix_path(exe_dir);
    } catch (const platform::SystemError& e) {
        orvane::diagnostic(std::string("No se pudo preparar el entorno: ") + e.what());
    }

    const std::string argv0 = argc > 0 ? argv[0] : "orvane-media-player";
#ifdef ORVANE_GUI_IN_EXE
    // The port is claimed now, before the toolkit starts, and the window's
    // listener serves it: launches made together (the shell opens a
    // multi-selection one process per file) then all find this one and
    // hand over, instead of each probing a free port and opening a window.
    std::optional<orvane::app::LoopbackSocket> claimed = orvane::app::claim_instance_port();
    // A launch that the running instance refuses (another user's) goes on
    // to a window of its own, which runs without a listener.
    if (!claimed && orvane::app::forward_paths(args_absolute) == orvane::app::ForwardOutcome::Done) {
        return 0;
    }
    return orvane::app::run_gui(argv0, args_absolute, std::move(claimed));
#else
    // The window program is started anew (exec), which would not keep a
    // claimed socket: it binds the port itself.
    if (orvane::app::another_instance_running() &&
        orvane::app::forward_paths(args_absolute) == orvane::app::ForwardOutcome::Done) {
        return 0;
    }
    return start_gui_program(exe_dir, argv0, args_absolute);
#endif
}

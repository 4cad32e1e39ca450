// The program's entry point: the start-up sequence up to the event loop.
#include <filesystem>

#include <wx/app.h>

#include "app/args.h"
#include "app/diagnostics.h"
#include "app/fs_text.h"
#include "app/service/diagnostic_writer.h"
#include "app/service/instance_client.h"
#include "platform/platform.h"
#include "player/gui/media_player_frame.h"

namespace {

class OrvaneApp : public wxApp {
public:
    explicit OrvaneApp(std::vector<std::string> args_absolute) : args_(std::move(args_absolute)) {}

    bool OnInit() override {
        auto* frame = new MediaPlayerFrame(args_);
        frame->Show();
        // Playback starts once the window is up, after its first drawing.
        frame->CallAfter([frame] { frame->LoadCommandLine(); });
        return true;
    }

private:
    std::vector<std::string> args_;
};

// Puts the executable's folder first in PATH, so the engine and anything it
// loads are found beside us before anywhere else.
void prefix_path(const std::string& exe_dir) {
    const char sep = orvane::native_path_style() == orvane::PathStyle::Windows ? ';' : ':';
    const auto old = orvane::platform::get_env("PATH");
    orvane::platform::set_env("PATH", exe_dir + sep + old.value_or(""));
}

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

    try {
        const std::string exe_dir = orvane::from_path(
            orvane::to_path(platform::executable_path()).parent_path());
        // If the folder cannot be entered we stay where we were launched;
        // nothing below depends on the working directory but the data
        // folder's fallback.
        platform::change_dir(exe_dir);
        prefix_path(exe_dir);
    } catch (const platform::SystemError& e) {
        orvane::diagnostic(std::string("No se pudo preparar el entorno: ") + e.what());
    }

    if (orvane::app::another_instance_running()) {
        orvane::app::forward_paths(args_absolute);
        return 0;
    }

    platform::prepare_gui_backend();
    wxApp::SetInstance(new OrvaneApp(args_absolute));
    wxEntry(argc, argv);
    return 0;
}

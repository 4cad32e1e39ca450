#include "app/gui/gui_entry.h"

#include <optional>
#include <utility>

#include <wx/app.h>
#include <wx/frame.h>

#include "app/gui/post_to_window.h"
#include "app/gui/spanish_dialogs.h"
#include "app/gui/toolkit_language.h"
#include "platform/platform.h"
#include "player/gui/main_window.h"

#ifdef __WXGTK__
#include <cstdlib>

#include <gdk/gdk.h>
#endif

namespace orvane::app {

namespace {

#ifdef __WXGTK__
// GTK opens OpenGL when it starts only to choose its visuals; the program
// draws nothing with it, and with Mesa that loads the driver (and LLVM
// with it, tens of megabytes). Asked off for the toolkit's start, and the
// variable put back afterwards so the programs we start see what we were
// given.
class ToolkitWithoutOpenGl {
public:
    ToolkitWithoutOpenGl() : before_(platform::get_env("GDK_GL")) {
        if (!before_) ::setenv("GDK_GL", "disable", 1);
    }
    void started() {
        if (!before_) ::unsetenv("GDK_GL");
    }

private:
    std::optional<std::string> before_;
};
#else
struct ToolkitWithoutOpenGl {
    void started() {}
};
#endif

void flush_display() {
#ifdef __WXGTK__
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
#endif
}

class OrvaneApp : public wxApp {
public:
    OrvaneApp(std::vector<std::string> args_absolute, std::optional<LoopbackSocket> claimed_port,
              ToolkitWithoutOpenGl& toolkit)
        : args_(std::move(args_absolute)), claimed_port_(std::move(claimed_port)), toolkit_(toolkit) {}

    bool OnInit() override {
        toolkit_.started();
        orvane::gui::use_spanish_toolkit_texts();
        orvane::gui::ApplicationPosts::open(*this);
        const orvane::player::gui::MainWindow window =
            orvane::player::gui::create_main_window(args_, std::move(claimed_port_));
        if (window.loads_at_once) {
            // Nothing to walk or read first: the engine opens the media on
            // its own threads while the toolkit lays the window out, maps
            // and draws it. The picture still shows in the window only.
            window.load_command_line();
            window.frame->Show();
            flush_display();
        } else {
            // A folder walk or a slow disk must not keep the window away:
            // its map request goes out first, and the engine then opens the
            // first media while the window manager maps it.
            window.frame->Show();
            flush_display();
            window.load_command_line();
        }
        return true;
    }

    int OnExit() override {
        // Tasks still running post nothing to an application on its way out.
        orvane::gui::ApplicationPosts::close();
        return wxApp::OnExit();
    }

private:
    std::vector<std::string> args_;
    std::optional<LoopbackSocket> claimed_port_;
    ToolkitWithoutOpenGl& toolkit_;
};

}  // namespace

int run_gui(const std::string& argv0, std::vector<std::string> args_absolute,
            std::optional<LoopbackSocket> claimed_port) {
    platform::prepare_gui_backend();
    orvane::gui::use_spanish_toolkit_messages();
    ToolkitWithoutOpenGl toolkit;
    std::string name = argv0;
    char* toolkit_argv[] = {name.data(), nullptr};
    int toolkit_argc = 1;
    wxApp::SetInstance(new OrvaneApp(std::move(args_absolute), std::move(claimed_port), toolkit));
    wxEntry(toolkit_argc, toolkit_argv);
    return 0;
}

}  // namespace orvane::app

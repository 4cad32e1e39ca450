// Finds out what the display offers for drawing video, before the engine
// is created. Looks only at the X server's extension list, the
// environment and the device nodes: opening OpenGL itself would load the
// very renderer we may want to avoid.
#include "player/gui/video_output_probe.h"

#include <string>

#include "platform/platform.h"

#ifdef __WXGTK__
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#endif

namespace orvane::player {

#ifdef __WXGTK__
namespace {

bool software_forced() {
    const auto always = platform::get_env("LIBGL_ALWAYS_SOFTWARE");
    if (always && !always->empty() && *always != "0" && *always != "false") return true;
    const auto gallium = platform::get_env("GALLIUM_DRIVER");
    return gallium && (*gallium == "llvmpipe" || *gallium == "softpipe" || *gallium == "swr");
}

bool render_node_opens() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        if (entry.path().filename().string().rfind("renderD", 0) != 0) continue;
        const int fd = ::open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

}  // namespace
#endif

DisplayFacts probe_display() {
    DisplayFacts facts;
    if (auto forced = platform::get_env("ORVANE_VIDEO_OUTPUT"); forced && !forced->empty()) {
        facts.forced = *forced;
    }
#ifdef __WXGTK__
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display)) {
        facts.x11 = true;
        Display* x = gdk_x11_display_get_xdisplay(display);
        const auto has = [x](const char* name) {
            int opcode = 0, event = 0, error = 0;
            return XQueryExtension(x, name, &opcode, &event, &error) != 0;
        };
        GlClues clues;
        clues.software_forced = software_forced();
        clues.vendor_glx = has("NV-GLX");
        clues.server_direct_rendering = has("DRI3") || has("DRI2");
        clues.render_node = render_node_opens();
        facts.gl_hardware = gl_is_hardware(clues);
        facts.gpu = gpu_in_reach(clues);
    }
#endif
    return facts;
}

}  // namespace orvane::player

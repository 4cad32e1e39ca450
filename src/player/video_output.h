// Which of the engine's video outputs the player asks for. Drawn by
// OpenGL in software (Mesa's llvmpipe, as on a machine or display server
// without a GPU), the engine's default output costs several times the CPU
// of decoding and tens of megabytes of compiler; the plain X11 output
// there costs a fraction. Where a GPU draws OpenGL the default is best.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane::player {

// What is known of the display the video is drawn on.
struct DisplayFacts {
    bool x11 = false;                 // an X11 display (not Windows, not macOS)
    bool gl_hardware = false;         // its OpenGL is drawn by a GPU
    bool gpu = false;                 // a GPU can be reached at all (see GlClues)
    // ORVANE_VIDEO_OUTPUT, to measure one output against the other: "gl"
    // keeps the engine's OpenGL output, "x11" turns OpenGL off; any other
    // value counts as unset.
    std::optional<std::string> forced;
};

// The engine options that follow from the display. The player's "vout"
// setting cannot be used: binding the player to an X11 window resets it
// to the engine's own choice, which puts OpenGL first. Turning the OpenGL
// providers off leaves that choice to XVideo or the plain X11 output, and
// the picture is then scaled in software with the cheaper bilinear filter.
// On an X11 display with no GPU in reach the engine is told not to look for
// a hardware decoder. Options written ":name=value" are the engine's media
// options, given to every media.
std::vector<std::string> engine_options(const DisplayFacts& facts);

// What the X server and the environment say about OpenGL, gathered by the
// GUI layer; `gl_is_hardware` turns it into DisplayFacts::gl_hardware.
struct GlClues {
    bool software_forced = false;   // LIBGL_ALWAYS_SOFTWARE set, or a software Gallium driver named
    bool server_direct_rendering = false;  // the server offers DRI3 or DRI2
    bool vendor_glx = false;        // the server has a vendor's own GLX (NV-GLX)
    bool render_node = false;       // a GPU render node (/dev/dri/renderD*) can be opened
};
bool gl_is_hardware(const GlClues& clues);
// Whether a GPU can be reached for decoding: VA-API opens a render node,
// NVIDIA's VDPAU comes with its GLX.
bool gpu_in_reach(const GlClues& clues);

}  // namespace orvane::player

#include "player/video_output.h"

namespace orvane::player {

std::vector<std::string> engine_options(const DisplayFacts& facts) {
    bool opengl = !facts.x11 || facts.gl_hardware;
    if (facts.forced == "gl") opengl = true;
    if (facts.forced == "x11") opengl = false;
    std::vector<std::string> options;
    if (!opengl) {
        // XVideo scales in the server where it exists; the X11 output
        // scales in software, still far cheaper than OpenGL drawn in
        // software. There the engine's default scaler (bicubic) was a third
        // of the playback CPU; bilinear costs much less and its frames stay
        // within SSIM 0.997 and 44 dB PSNR of bicubic's on the test clips
        // (bench/scaler_quality.py). Fast bilinear does not: it aliases when
        // it shrinks a 1080p picture.
        options = {"--gl=none", "--gles2=none", "--swscale-mode=1"};
    }
    // Without a GPU the engine still looks for a hardware decoder (VA-API,
    // VDPAU) each time a video starts, loading their libraries and opening
    // display connections of its own: about a hundredth of a second before
    // every first picture, for nothing. A media option: the engine's player
    // does not take this setting from its instance.
    if (facts.x11 && !facts.gpu) options.emplace_back(":avcodec-hw=none");
    return options;
}

bool gl_is_hardware(const GlClues& clues) {
    if (clues.software_forced) return false;
    if (clues.vendor_glx) return true;
    // Mesa draws in hardware only through direct rendering on a GPU; a
    // server without DRI (Xvfb, Xvnc) or a machine without a render node
    // leaves it llvmpipe.
    return clues.server_direct_rendering && clues.render_node;
}

bool gpu_in_reach(const GlClues& clues) { return clues.render_node || clues.vendor_glx; }

}  // namespace orvane::player

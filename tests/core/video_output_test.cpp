#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/video_output.h"

namespace {

using namespace orvane::player;

TEST(VideoOutput, SoftwareOpenGlOnX11TakesTheX11OutputsWithBilinearScalingAndAGpuKeepsTheDefault) {
    struct Case {
        const char* name;
        bool x11;
        bool gl_hardware;
        bool gpu;
        const char* forced;
        std::vector<std::string> options;
    };
    // Where the X11 output scales in software it scales bilinearly; where
    // the GPU scales, the engine keeps its own scaler. Without a GPU no
    // hardware decoder is looked for.
    const std::vector<std::string> no_opengl{"--gl=none", "--gles2=none", "--swscale-mode=1"};
    std::vector<std::string> no_gpu = no_opengl;
    no_gpu.emplace_back(":avcodec-hw=none");
    const Case cases[] = {
        {"X11, no GPU", true, false, false, nullptr, no_gpu},
        {"X11, a GPU that the display does not draw with (Xvfb)", true, false, true, nullptr,
         no_opengl},
        {"X11, OpenGL on a GPU", true, true, true, nullptr, {}},
        {"not X11 (Windows, macOS)", false, false, false, nullptr, {}},
        {"forced OpenGL without a GPU", true, false, false, "gl", {":avcodec-hw=none"}},
        {"forced X11 output on a GPU", true, true, true, "x11", no_opengl},
        {"unknown forced value is ignored", true, false, false, "vdpau", no_gpu},
    };
    for (const auto& c : cases) {
        DisplayFacts facts;
        facts.x11 = c.x11;
        facts.gl_hardware = c.gl_hardware;
        facts.gpu = c.gpu;
        if (c.forced) facts.forced = c.forced;
        EXPECT_EQ(engine_options(facts), c.options) << c.name;
    }
}

// A GPU in reach for decoding needs no OpenGL from the display: a render
// node, or the vendor's GLX, is enough.
TEST(VideoOutput, OpenGlCountsAsHardwareOnlyWithDirectRenderingOnAGpu) {
    struct Case {
        const char* name;
        GlClues clues;
        bool hardware;
        bool gpu;
    };
    // software_forced, server_direct_rendering, vendor_glx, render_node
    const Case cases[] = {
        {"DRI on a render node", {false, true, false, true}, true, true},
        {"server without DRI (Xvfb)", {false, false, false, true}, false, true},
        {"DRI but no render node", {false, true, false, false}, false, false},
        {"vendor GLX without DRI", {false, false, true, false}, true, true},
        {"software forced beats a GPU", {true, true, true, true}, false, true},
        {"no GPU at all", {false, false, false, false}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gl_is_hardware(c.clues), c.hardware) << c.name;
        EXPECT_EQ(gpu_in_reach(c.clues), c.gpu) << c.name;
    }
}

}  // namespace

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
        const char* forced;
        std::vector<std::string> options;
    };
    // Where the X11 output scales in software it scales bilinearly; where
    // the GPU scales, the engine keeps its own scaler.
    const std::vector<std::string> no_opengl{"--gl=none", "--gles2=none", "--swscale-mode=1"};
    const Case cases[] = {
        {"X11, OpenGL in software", true, false, nullptr, no_opengl},
        {"X11, OpenGL on a GPU", true, true, nullptr, {}},
        {"not X11 (Windows, macOS)", false, false, nullptr, {}},
        {"forced OpenGL", true, false, "gl", {}},
        {"forced X11 output", true, true, "x11", no_opengl},
        {"unknown forced value is ignored", true, false, "vdpau", no_opengl},
    };
    for (const auto& c : cases) {
        DisplayFacts facts;
        facts.x11 = c.x11;
        facts.gl_hardware = c.gl_hardware;
        if (c.forced) facts.forced = c.forced;
        EXPECT_EQ(engine_options(facts), c.options) << c.name;
    }
}

TEST(VideoOutput, OpenGlCountsAsHardwareOnlyWithDirectRenderingOnAGpu) {
    struct Case {
        const char* name;
        GlClues clues;
        bool hardware;
    };
    // software_forced, server_direct_rendering, vendor_glx, render_node
    const Case cases[] = {
        {"DRI on a render node", {false, true, false, true}, true},
        {"server without DRI (Xvfb)", {false, false, false, true}, false},
        {"DRI but no render node", {false, true, false, false}, false},
        {"vendor GLX without DRI", {false, false, true, false}, true},
        {"software forced beats a GPU", {true, true, true, true}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(gl_is_hardware(c.clues), c.hardware) << c.name;
}

}  // namespace

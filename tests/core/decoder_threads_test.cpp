/*
 * Checks how many decoder threads a video track asks for, and which file names are ruled out as
 * video by their extension alone.
 */
#include <gtest/gtest.h>

#include "player/decoder_threads.h"

namespace {

using orvane::player::decoder_threads;
using orvane::player::may_hold_video;
using orvane::player::VideoTrackFacts;

TEST(DecoderThreads, FollowThePixelRateUpToTheEnginesOwnChoice) {
    // The codec code packs four characters into one number, the first in the lowest byte.
    constexpr std::uint32_t h264 = 'h' | '2' << 8 | '6' << 16 | '4' << 24;
    constexpr std::uint32_t hevc = 'h' | 'e' << 8 | 'v' << 16 | 'c' << 24;
    struct Case {
        const char* name;
        VideoTrackFacts track;
        unsigned cores;
        int threads;
    };
    // One thread covers 1280 x 720 x 30 = 27,648,000 pixels a second, and the quotient is rounded
    // up: 1080p30 is 2.25 times that, so 3, and 2160p30 is exactly 9. An expected 0 leaves the
    // number to the engine, which is also the answer when the size or the core count is 0.
    const Case cases[] = {
        {"360p30 on 13 cores", {640, 360, 30, 1, h264}, 13, 1},
        {"720p30, exactly one thread's worth", {1280, 720, 30, 1, h264}, 13, 1},
        {"720p at 29.97", {1280, 720, 30000, 1001, h264}, 13, 1},
        {"720p60", {1280, 720, 60, 1, h264}, 13, 2},
        {"1080p30", {1920, 1080, 30, 1, h264}, 13, 3},
        {"1080p60", {1920, 1080, 60, 1, h264}, 13, 5},
        {"2160p30", {3840, 2160, 30, 1, h264}, 13, 9},
        {"HEVC counts double", {1280, 720, 30, 1, hevc}, 13, 2},
        {"unknown rate taken as 60", {1280, 720, 0, 0, h264}, 13, 2},
        {"2160p60 wants more than the engine gives: its choice", {3840, 2160, 60, 1, h264}, 13, 0},
        {"as many as the engine would take: its choice", {1920, 1080, 30, 1, h264}, 2, 0},
        {"one core: the engine's one thread", {640, 360, 30, 1, h264}, 1, 0},
        {"no core count known", {640, 360, 30, 1, h264}, 0, 0},
        {"size unknown", {0, 0, 30, 1, h264}, 13, 0},
        {"width only", {640, 0, 30, 1, h264}, 13, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(decoder_threads(c.track, c.cores), c.threads) << c.name;
}

TEST(DecoderThreads, OnlyFilesThatMayHoldVideoAreReadFirst) {
    EXPECT_TRUE(may_hold_video("/m/clip.mp4"));
    EXPECT_TRUE(may_hold_video("/m/Clip.MKV"));
    // A name without an extension rules nothing out, so it counts as possible video.
    EXPECT_TRUE(may_hold_video("/m/no-extension"));
    EXPECT_FALSE(may_hold_video("/m/song.mp3"));
    EXPECT_FALSE(may_hold_video("/m/Tone.WAV"));
    EXPECT_FALSE(may_hold_video("/m/a.flac"));
}

}  // namespace

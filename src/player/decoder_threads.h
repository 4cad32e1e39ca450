// How many threads the engine's video decoder gets for a file. The
// engine's own choice is one per core plus one, whatever the picture: on a
// 13-core machine a 360p clip was decoded by 14 threads that each woke for
// every frame, and that wake-up and hand-over cost more CPU than the
// decoding (a single thread took a fifth less CPU to the end at 360p, a
// seventh less at 720p, and less memory). So the count follows the
// picture's pixel rate instead, as browsers size their software decoders:
// one thread up to 720p at 30 frames a second, one more for each further
// 720p30's worth, never more than the engine's own choice.
#pragma once

#include <cstdint>
#include <string_view>

namespace orvane::player {

// A video track as the engine read it from the file's headers; zeroes for
// what it did not say.
struct VideoTrackFacts {
    unsigned width = 0;
    unsigned height = 0;
    unsigned frame_rate_num = 0;
    unsigned frame_rate_den = 0;
    // The engine's four-character code of the codec ("h264", "hevc", …).
    std::uint32_t codec = 0;
};

// The threads to ask for, or 0 to leave the engine's own choice (a track
// of unknown size, or one that needs every thread the engine would give).
// `cores` is the number of processors the program may use.
int decoder_threads(const VideoTrackFacts& track, unsigned cores);

// Whether reading a local file's headers first may find a video track: not
// for the audio-only formats the program knows by name.
bool may_hold_video(std::string_view path);

}  // namespace orvane::player

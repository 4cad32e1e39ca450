#include "player/decoder_threads.h"

#include <algorithm>
#include <cmath>

#include "app/ascii_case.h"

namespace orvane::player {

namespace {

constexpr std::uint32_t fourcc(const char (&code)[5]) {
    // The engine stores its codes in memory order: the first letter lowest.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])) << 24;
}

// HEVC, VP9 and AV1 cost about twice H.264's decoding time a pixel.
bool is_heavy_codec(std::uint32_t codec) {
    return codec == fourcc("hevc") || codec == fourcc("VP90") || codec == fourcc("av01");
}

// The engine's own count: every core and one more, at most 16.
unsigned engine_choice(unsigned cores) { return cores > 1 ? std::min(cores + 1, 16u) : 1u; }

}  // namespace

int decoder_threads(const VideoTrackFacts& track, unsigned cores) {
    if (track.width == 0 || track.height == 0) return 0;
    // A rate the headers do not give is taken as a fast one: too many
    // threads waste a little, too few drop frames.
    const double fps = track.frame_rate_num > 0 && track.frame_rate_den > 0
                           ? static_cast<double>(track.frame_rate_num) / track.frame_rate_den
                           : 60.0;
    constexpr double one_thread = 1280.0 * 720.0 * 30.0;
    double load = static_cast<double>(track.width) * track.height * fps / one_thread;
    if (is_heavy_codec(track.codec)) load *= 2;
    const double wanted = std::max(1.0, std::ceil(load - 1e-9));
    const unsigned most = engine_choice(cores);
    if (wanted >= most) return 0;
    return static_cast<int>(wanted);
}

bool may_hold_video(std::string_view path) {
    for (const std::string_view audio_only : {".mp3", ".wav", ".flac"}) {
        if (ends_with_ascii_nocase(path, audio_only)) return false;
    }
    return true;
}

}  // namespace orvane::player

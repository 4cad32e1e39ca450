// The transport's rules that need no window: which entry Previous and Next
// start, the metadata text put into the window title, and the arithmetic of
// the position slider, the seek keys and the volume keys.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::player {

// Draws an index uniformly from 0 to count-1, both ends included; only ever
// called with count > 0.
using DrawIndex = std::function<long(long count)>;

// a modulo n with the result always in 0..n-1 (n > 0), so that -1 wraps to
// the last entry.
long floor_mod(long a, long n);

// The index Previous starts, or nothing when the list is empty. Without
// shuffle it always wraps at the start; repeat plays no part.
std::optional<long> previous_index(long current_index, long count, bool shuffle,
                                   const DrawIndex& draw);

// What Next does: start an entry, stop the player (end of the list without
// repeat), or nothing at all (empty list).
struct NextStep {
    enum class Kind { play, stop, nothing };
    Kind kind = Kind::nothing;
    long index = -1;  // meaningful for play only

    friend bool operator==(const NextStep&, const NextStep&) = default;
};
NextStep next_step(long current_index, long count, bool shuffle, bool repeat,
                   const DrawIndex& draw);

// The text the window title shows for a media's metadata; a field counts as
// present when it is not empty. Empty when there is nothing to show.
std::string metadata_text(std::string_view now_playing, std::string_view title,
                          std::string_view artist);

inline constexpr int TIMESLIDER_MAX = 1000;

// The position slider's value for an engine position (0.0..1.0), truncated
// toward zero.
int slider_value(float position);

// The seek fraction for a position slider value.
float slider_fraction(int value);

inline constexpr std::int64_t SEEK_STEP_MS = 5000;
inline constexpr int VOLUME_STEP = 5;

// The time the seek keys ask for; forward has no upper bound, back stops at 0.
std::int64_t seek_forward_time(std::int64_t time_ms);
std::int64_t seek_back_time(std::int64_t time_ms);

// The volume slider's value after a volume key, kept within 0..100.
int volume_up(int volume);
int volume_down(int volume);

// The volume text beside the slider: "Vol: 70%", and while the sound is
// silenced "Vol: 70% (silencio)"; the slider keeps its value either way.
std::string volume_label(int volume, bool muted);

// A time as a player writes it: "4:05", "1:02:03" from an hour on.
std::string clock_text(std::int64_t ms);
// Where playback is, as the position slider tells a screen reader:
// "1:23 de 4:05", or the time alone while the length is unknown (a live
// stream, a media not opened yet).
std::string position_text(std::int64_t time_ms, std::int64_t length_ms);

}  // namespace orvane::player

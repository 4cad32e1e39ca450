/*
 * Pure calculations on the values passed in: no state is kept between calls, and the one outside
 * influence is the draw callback used for shuffle. Both index functions turn away an empty list
 * first, so neither the draw nor the modulo sees a count of zero. The time texts are both built by
 * clock_text.
 */
#include "player/transport_rules.h"

#include <algorithm>

namespace orvane::player {

long floor_mod(long a, long n) {
    // The remainder takes the sign of `a` in C++: -1 % 5 is -1, and adding 5 gives 4.
    const long r = a % n;
    return r < 0 ? r + n : r;
}

std::optional<long> previous_index(long current_index, long count, bool shuffle,
                                   const DrawIndex& draw) {
    if (count <= 0) return std::nullopt;
    if (shuffle) return draw(count);
    return floor_mod(current_index - 1, count);
}

NextStep next_step(long current_index, long count, bool shuffle, bool repeat,
                   const DrawIndex& draw) {
    if (count <= 0) return {};
    // Shuffle is tested before the end of the list, so with it on Next never stops, whatever
    // `repeat` says.
    if (shuffle) return {NextStep::Kind::play, draw(count)};
    // A current_index of -1 gives 0, the first entry.
    const long n = current_index + 1;
    if (n < count) return {NextStep::Kind::play, n};
    if (repeat) return {NextStep::Kind::play, 0};
    return {NextStep::Kind::stop, -1};
}

std::string metadata_text(std::string_view now_playing, std::string_view title,
                          std::string_view artist) {
    std::string text;
    // now_playing wins over the artist, which is used only without it: "[Title] Now playing", else
    // "Artist - Title".
    if (!now_playing.empty()) {
        if (!title.empty()) {
            text.append("[").append(title).append("] ");
        }
        text.append(now_playing);
    } else if (!title.empty()) {
        if (!artist.empty()) text.append(artist).append(" - ");
        text.append(title);
    }
    return text;
}

int slider_value(float position) {
    // Nothing is clamped here: 0.5 gives 500, and a position above 1.0 would exceed
    // TIMESLIDER_MAX.
    return static_cast<int>(position * static_cast<float>(TIMESLIDER_MAX));
}

float slider_fraction(int value) {
    return static_cast<float>(value) / static_cast<float>(TIMESLIDER_MAX);
}

std::int64_t seek_forward_time(std::int64_t time_ms) { return time_ms + SEEK_STEP_MS; }

std::int64_t seek_back_time(std::int64_t time_ms) {
    return std::max<std::int64_t>(0, time_ms - SEEK_STEP_MS);
}

int volume_up(int volume) { return std::min(100, volume + VOLUME_STEP); }

int volume_down(int volume) { return std::max(0, volume - VOLUME_STEP); }

std::string volume_label(int volume, bool muted) {
    std::string text = "Vol: " + std::to_string(volume) + "%";
    if (muted) text += " (silencio)";
    return text;
}

std::string clock_text(std::int64_t ms) {
    // Negative times count as zero. For 3723000 ms the total is 3723 s: 1 hour, 62 % 60 = 2
    // minutes and 3 seconds, so "1:02:03".
    const std::int64_t total = std::max<std::int64_t>(0, ms) / 1000;
    const std::int64_t hours = total / 3600;
    const std::int64_t minutes = total / 60 % 60;
    const std::int64_t seconds = total % 60;
    auto two = [](std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    if (hours > 0) return std::to_string(hours) + ":" + two(minutes) + ":" + two(seconds);
    return std::to_string(minutes) + ":" + two(seconds);
}

std::string position_text(std::int64_t time_ms, std::int64_t length_ms) {
    if (length_ms <= 0) return clock_text(time_ms);
    return clock_text(time_ms) + " de " + clock_text(length_ms);
}

}  // namespace orvane::player

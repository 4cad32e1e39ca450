#include "player/transport_rules.h"

#include <algorithm>

namespace orvane::player {

long floor_mod(long a, long n) {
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
    if (shuffle) return {NextStep::Kind::play, draw(count)};
    const long n = current_index + 1;
    if (n < count) return {NextStep::Kind::play, n};
    if (repeat) return {NextStep::Kind::play, 0};
    return {NextStep::Kind::stop, -1};
}

std::string metadata_text(std::string_view now_playing, std::string_view title,
                          std::string_view artist) {
    std::string text;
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

}  // namespace orvane::player

/*
 * Converts between the player's values and the texts of the bus interface, keeping no state.
 * track_id and track_of share TRACK_PREFIX, so a nonzero track number written as a path reads back
 * as the same number.
 */
#include "player/mpris_rules.h"

#include <charconv>
#include <system_error>

#include "player/intake.h"

namespace orvane::player::mpris {

namespace {
constexpr std::string_view TRACK_PREFIX = "/org/orvane/MediaPlayer/track/";
}

std::string_view status_text(PlaybackStatus status) {
    switch (status) {
        case PlaybackStatus::playing: return "Playing";
        case PlaybackStatus::paused: return "Paused";
        case PlaybackStatus::stopped: break;
    }
    return "Stopped";
}

std::string track_id(std::uint64_t track) {
    if (track == 0) return std::string(NO_TRACK);
    return std::string(TRACK_PREFIX) + std::to_string(track);
}

std::optional<std::uint64_t> track_of(std::string_view id) {
    if (id.substr(0, TRACK_PREFIX.size()) != TRACK_PREFIX) return std::nullopt;
    const std::string_view digits = id.substr(TRACK_PREFIX.size());
    std::uint64_t track = 0;
    // from_chars stops at the first non-digit without an error: "12x" gives 12 with `end` at the
    // x, so `end` must be compared with the end of the text as well.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), track);
    // Digits only, all of them, within range.
    if (digits.empty() || digits.front() == '+' || error != std::errc() ||
        end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    // Zero stands for no track and track_id never writes it under the prefix.
    if (track == 0) return std::nullopt;
    return track;
}

std::string url_for(std::string_view location) {
    if (is_stream_address(location) || location.empty() || location.front() != '/') {
        return std::string(location);
    }
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char ch : location) {
        // A plain char may be negative; as unsigned, both halves of the byte index HEX within 0 to
        // 15.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                           c == '~' || c == '/';
        if (plain) {
            url += ch;
        } else {
            url += '%';
            url += HEX[c >> 4];
            url += HEX[c & 0xF];
        }
    }
    return url;
}

}  // namespace orvane::player::mpris

// How the player's NowPlaying reads on the session bus as an MPRIS 2 player
// (org.mpris.MediaPlayer2): the texts and object paths the interface fixes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "player/now_playing.h"

namespace orvane::player::mpris {

inline constexpr std::string_view BUS_NAME = "org.mpris.MediaPlayer2.orvane";
inline constexpr std::string_view OBJECT_PATH = "/org/mpris/MediaPlayer2";
inline constexpr std::string_view IDENTITY = "Orvane Media Player";
// The menu entry's file name without ".desktop".
inline constexpr std::string_view DESKTOP_ENTRY = "invalid.orvane.MediaPlayer";
inline constexpr std::string_view NO_TRACK = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// "Playing", "Paused" or "Stopped".
std::string_view status_text(PlaybackStatus status);

// The object path that names a track (NO_TRACK for none).
std::string track_id(std::uint64_t track);
// The track a path names, or nothing when it names none of ours.
std::optional<std::uint64_t> track_of(std::string_view track_id);

// xesam:url: a local absolute path as a file: URI (every byte outside the
// unreserved set and "/" percent-encoded), an address as it is.
std::string url_for(std::string_view location);

}  // namespace orvane::player::mpris

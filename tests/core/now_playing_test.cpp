/*
 * Exercises the rules between the player's state and the desktop: which power hold a state asks
 * for, where a seek command lands, how MPRIS spells tracks, states and locations, and which part
 * of a window title is shown. The state goes in as a NowPlaying value and the answer comes back as
 * a value, so no player, bus or window is needed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "player/mpris_rules.h"
#include "player/now_playing.h"
#include "player/window_title.h"

namespace {

using namespace orvane::player;
using namespace std::chrono_literals;
using Kind = MediaCommand::Kind;

// Base state for the cases: track 7, 10 s into 60 s. A length of zero also clears can_seek, which
// is how playing(0ms) stands for a live stream.
NowPlaying playing(std::chrono::milliseconds length = 60s, std::chrono::milliseconds at = 10s) {
    NowPlaying now;
    now.status = PlaybackStatus::playing;
    now.track = 7;
    now.length = length;
    now.position = at;
    now.can_seek = length > 0ms;
    return now;
}

TEST(PowerHold, VideoHoldsTheScreenAudioTheSystemAndNothingOtherwise) {
    struct Case {
        PlaybackStatus status;
        bool video;
        PowerHold hold;
    } cases[] = {
        {PlaybackStatus::playing, true, PowerHold::screen},
        {PlaybackStatus::playing, false, PowerHold::system},
        {PlaybackStatus::paused, true, PowerHold::none},
        {PlaybackStatus::paused, false, PowerHold::none},
        {PlaybackStatus::stopped, true, PowerHold::none},
    };
    for (const Case& c : cases) {
        NowPlaying now = playing();
        now.status = c.status;
        now.video = c.video;
        EXPECT_EQ(power_hold_for(now), c.hold) << static_cast<int>(c.status) << " " << c.video;
    }
}

// A time of -1ms means there is nowhere to seek, and past_end tells running off the end from a
// command that is ignored. From 10 s, a step of 50 s lands on 60 s, the length itself, and is
// still a seek; 51 s would give 61 s, so past_end is set. An absolute seek to 61 s does nothing
// instead.
TEST(SeekTarget, FollowsTheControlsRules) {
    struct Case {
        const char* name;
        NowPlaying now;
        // The third value in a seek_to is the track it was meant for. It must equal the playing
        // track, 7, or a late command would move a track that has since replaced it.
        MediaCommand command;
        std::chrono::milliseconds time;
        bool past_end;
    } cases[] = {
        {"on", playing(), {Kind::seek_by, 5s}, 15s, false},
        {"back before the start stops at 0", playing(), {Kind::seek_by, -30s}, 0ms, false},
        {"up to the end itself", playing(), {Kind::seek_by, 50s}, 60s, false},
        {"past the end goes to the next entry", playing(), {Kind::seek_by, 51s}, -1ms, true},
        {"to a time of the playing track", playing(), {Kind::seek_to, 20s, 7}, 20s, false},
        {"to another track: nothing", playing(), {Kind::seek_to, 20s, 6}, -1ms, false},
        {"to beyond the length: nothing", playing(), {Kind::seek_to, 61s, 7}, -1ms, false},
        {"to before the start: nothing", playing(), {Kind::seek_to, -1ms, 7}, -1ms, false},
        {"a live stream does not seek", playing(0ms), {Kind::seek_by, 5s}, -1ms, false},
        {"nor does a player without media", NowPlaying{}, {Kind::seek_by, 5s}, -1ms, false},
    };
    for (const auto& c : cases) {
        const SeekTarget target = seek_target(c.now, c.command);
        EXPECT_EQ(target.time, c.time) << c.name;
        EXPECT_EQ(target.past_end, c.past_end) << c.name;
    }
}

// Zero stands for no track, so track_of refuses it even under our own prefix. The twenty nines
// exceed UINT64_MAX and must be refused, not wrapped round to some other track's number.
TEST(MprisRules, TrackIdsNameOurTracksOnly) {
    EXPECT_EQ(mpris::track_id(0), "/org/mpris/MediaPlayer2/TrackList/NoTrack");
    for (const std::uint64_t track : {std::uint64_t{1}, std::uint64_t{42}, UINT64_MAX}) {
        EXPECT_EQ(mpris::track_of(mpris::track_id(track)), track);
    }
    for (const char* other : {"/org/mpris/MediaPlayer2/TrackList/NoTrack", "/org/orvane/MediaPlayer/track/",
                              "/org/orvane/MediaPlayer/track/0", "/org/orvane/MediaPlayer/track/1x",
                              "/org/orvane/MediaPlayer/track/99999999999999999999", "/x/track/3"}) {
        EXPECT_EQ(mpris::track_of(other), std::nullopt) << other;
    }
    EXPECT_EQ(mpris::status_text(PlaybackStatus::playing), "Playing");
    EXPECT_EQ(mpris::status_text(PlaybackStatus::paused), "Paused");
    EXPECT_EQ(mpris::status_text(PlaybackStatus::stopped), "Stopped");
}

// Escaping works on UTF-8 bytes, so ú becomes %C3%BA, while slashes and the marks - _ . ~ stay.
// The percent sign must itself become %25, or a name holding one would be decoded into something
// else, and a bare # would begin a fragment.
TEST(MprisRules, LocalPathsBecomeFileUrisAndAddressesStay) {
    EXPECT_EQ(mpris::url_for("/música/a b#1%.mp3"), "file:///m%C3%BAsica/a%20b%231%25.mp3");
    EXPECT_EQ(mpris::url_for("/plain/A-z_0.9~.mp4"), "file:///plain/A-z_0.9~.mp4");
    EXPECT_EQ(mpris::url_for("http://radio.example/live?x=1"), "http://radio.example/live?x=1");
    EXPECT_EQ(mpris::url_for(""), "");
}

// Only the program's own prefix is taken off, so a dash inside the name survives in "x - y". A
// title without that prefix gives an empty string.
TEST(WindowTitle, ShownPartIsWhatFollowsTheDash) {
    EXPECT_EQ(orvane::title_shown(orvane::window_title("a.mp3")), "a.mp3");
    EXPECT_EQ(orvane::title_shown(orvane::window_title("")), "");
    EXPECT_EQ(orvane::title_shown(orvane::window_title("x - y")), "x - y");
    EXPECT_EQ(orvane::title_shown("Orvane Media Player"), "");
    EXPECT_EQ(orvane::title_shown("Otro - a.mp3"), "");
}

}  // namespace

// The playback rules on an engine, rows and view that only record: which
// entry plays, what is marked and shown, and when a dropped station is
// tried again, without a window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "player/launch_intake.h"
#include "player/playback_controller.h"
#include "player/window_title.h"

namespace {

using namespace orvane::player;
using namespace std::chrono_literals;
using testing::ElementsAre;

// Plays what it is told at once; the test says when it ends or fails.
class RecordingEngine final : public Engine {
public:
    void on_event(EventSink) override {}
    std::uint64_t media_serial() const override { return serial; }
    void set_location(const std::string& where) override {
        ++serial;
        location = where;
        state_now = EngineState::idle;
        calls.push_back("set_location " + where);
    }
    bool has_media() const override { return serial > 0; }
    std::optional<NowPlayingMeta> meta() const override { return std::nullopt; }
    void play() override {
        state_now = EngineState::playing;
        calls.push_back("play");
    }
    void pause() override { state_now = EngineState::paused; }
    void stop() override {
        state_now = EngineState::stopped;
        calls.push_back("stop");
    }
    bool is_playing() const override { return state_now == EngineState::playing; }
    EngineState state() const override { return state_now; }
    float position() const override { return 0; }
    void set_position(float) override {}
    std::chrono::milliseconds length() const override { return length_now; }
    std::chrono::milliseconds time() const override { return 0ms; }
    void set_time(std::chrono::milliseconds) override {}
    void set_volume(int percent) override { volume_set = percent; }
    int volume() const override { return volume_set; }
    void set_mute(bool) override {}
    bool is_muted() const override { return false; }
    void set_window(std::uintptr_t) override {}
    bool shows_video() const override { return false; }
    bool snapshot(const std::string&) override { return false; }
    void hold_video() override {}
    bool holds_video() const override { return false; }

    // The media ended, as the engine says it: the state, then the word.
    PlayerEvent end() {
        state_now = EngineState::ended;
        return {PlayerEvent::Kind::ended, serial, {}};
    }

    std::uint64_t serial = 0;
    std::string location;
    EngineState state_now = EngineState::idle;
    std::chrono::milliseconds length_now{60000};
    int volume_set = -1;
    std::vector<std::string> calls;
};

class Rows final : public PlaylistRows {
public:
    long count() const override { return static_cast<long>(items.size()); }
    const std::string& location(long row) const override { return items.at(row); }
    void add_item(const std::string& location) override {
        items.push_back(location);
        unplayable.push_back(false);
    }
    void add_items(std::vector<std::string> locations) override {
        for (auto& l : locations) add_item(l);
    }
    void clear() override {
        items.clear();
        unplayable.clear();
    }
    void select_row(long row) override { selected = row; }
    void set_unplayable(long row, bool on) override { unplayable.at(row) = on; }

    std::vector<std::string> items;
    std::vector<bool> unplayable;
    long selected = -1;
};

class View final : public PlaybackView {
public:
    void show_title(const std::string& t) override { title = t; }
    void show_position(int) override {}
    void show_repeat(bool) override {}
    void show_volume(int percent, bool) override { volume = percent; }
    void hold_paused_picture() override {}
    void drop_still_if_released() override {}
    void follow_playback(bool on) override { following = on; }
    void wait_to_retry(std::chrono::milliseconds delay) override { retry_in = delay; }
    void cancel_retry_wait() override { retry_in.reset(); }

    std::string title;
    int volume = -1;
    bool following = false;
    std::optional<std::chrono::milliseconds> retry_in;
};

struct Player : testing::Test {
    RecordingEngine engine;
    Rows rows;
    View view;
    PlaybackController playback{engine, rows, view, 1};
};

// An entry that fails is marked and passed over at its end; a word sent
// about a media replaced since changes nothing.
TEST_F(Player, FailedEntryIsMarkedAndPassedOverAndOldWordsAreIgnored) {
    playback.play_address("/m/roto.mp3");
    playback.play_address("/m/bueno.mp3");
    playback.play_index(0);
    const std::uint64_t old = engine.serial;

    playback.on_engine_event({PlayerEvent::Kind::failed, old, "no se pudo abrir"});
    playback.on_engine_event(engine.end());
    EXPECT_THAT(rows.unplayable, ElementsAre(true, false));
    EXPECT_EQ(playback.current_index(), 1);
    EXPECT_EQ(engine.location, "/m/bueno.mp3");
    EXPECT_EQ(view.title, orvane::window_title("bueno.mp3"));

    playback.on_engine_event({PlayerEvent::Kind::failed, old, "tarde"});
    playback.on_engine_event({PlayerEvent::Kind::ended, old, {}});
    EXPECT_THAT(rows.unplayable, ElementsAre(true, false));
    EXPECT_EQ(playback.current_index(), 1);
}

// A hand-off that refilled the list under the entry playing: its failure
// marks no other row that now stands in its place.
TEST_F(Player, FailureMarksNoRowThatNoLongerHoldsTheEntry) {
    playback.play_address("/m/a.mp3");
    rows.clear();
    rows.add_item("/m/otra.mp3");
    playback.on_engine_event({PlayerEvent::Kind::failed, engine.serial, "x"});
    EXPECT_THAT(rows.unplayable, ElementsAre(false));
}

// A station that played and dropped waits for its try, then opens again;
// Stop during the wait ends the tries.
TEST_F(Player, DroppedStationWaitsThenReopensAndStopEndsTheTries) {
    engine.length_now = 0ms;  // a live stream
    playback.play_address("http://127.0.0.1:8000/radio");
    playback.on_engine_event({PlayerEvent::Kind::playing, engine.serial, {}});
    playback.on_engine_event(engine.end());
    ASSERT_EQ(view.retry_in, std::optional(std::chrono::milliseconds(1s)));
    EXPECT_FALSE(view.following);

    engine.calls.clear();
    playback.retry_stream();
    EXPECT_THAT(engine.calls, ElementsAre("set_location http://127.0.0.1:8000/radio", "play"));
    EXPECT_TRUE(view.following);

    playback.on_engine_event(engine.end());
    ASSERT_TRUE(view.retry_in);
    playback.stop();
    EXPECT_FALSE(view.retry_in);
    engine.calls.clear();
    playback.retry_stream();
    EXPECT_THAT(engine.calls, testing::IsEmpty());
}

// The desktop's commands: a volume beyond the range is held to it, as the
// slider holds it; pause pauses only what plays.
TEST_F(Player, DesktopVolumeIsHeldToTheRangeAndPauseOnlyPausesWhatPlays) {
    MediaCommand volume;
    volume.kind = MediaCommand::Kind::set_volume;
    volume.volume = 150;
    playback.media_command(volume);
    EXPECT_EQ(engine.volume_set, 100);
    EXPECT_EQ(view.volume, 100);
    EXPECT_EQ(playback.now_playing().volume, 100);

    playback.play_address("/m/a.mp3");
    playback.pause();
    MediaCommand pause;
    pause.kind = MediaCommand::Kind::pause;
    playback.media_command(pause);
    EXPECT_EQ(engine.state_now, EngineState::paused);
}

// Launches that came together make one playlist in the order they were
// started, whatever the order they arrived in; the first row plays.
TEST_F(Player, LaunchesTakenTogetherMakeOneListInStartOrder) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("orvane-lanzamientos-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    const auto file = [&](const char* name) {
        std::ofstream(dir / name) << "x";
        return (dir / name).string();
    };
    const std::string a = file("a.mp3"), b = file("b.mp3"), c = file("c.mp3");

    LaunchIntake launches(playback);
    const auto now = std::chrono::steady_clock::now();
    // Started before the first was taken in, as a selection's launches are.
    const auto started = std::chrono::system_clock::now() - 1s;
    launches.take({b}, {now, started + 100ms});
    launches.take({c}, {now, started + 200ms});
    launches.take({a}, {now, started});
    EXPECT_THAT(rows.items, ElementsAre(a, b, c));
    EXPECT_EQ(engine.location, a);

    // One on its own replaces them.
    launches.take_alone({c});
    EXPECT_THAT(rows.items, ElementsAre(c));
    std::filesystem::remove_all(dir);
}

}  // namespace

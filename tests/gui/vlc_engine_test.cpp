// The libVLC engine on its own, with generated media and no window: its
// states, times in milliseconds, metadata, and its events, which name
// their media.
#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include "gui/support/gui_test.h"
#include "gui/support/scripted_engine.h"
#include "player/engine/vlc/vlc_engine.h"

namespace {

using namespace orvane::test;
using orvane::player::Engine;
using orvane::player::PlayerEvent;
using State = orvane::player::EngineState;
using Kind = PlayerEvent::Kind;

// Samples go nowhere at the pace of the media, so audio plays for its
// length although the machine has no sound device. A header read may take
// longer than the program waits for it under the sanitizers: the tests wait
// until it is done, so what they see does not hang on the machine's speed.
std::unique_ptr<Engine> make_engine() {
    return orvane::player::vlc::make_engine({"--aout=adummy", "--vout=dummy"}, {10s, 10s});
}

// What the engine's sink was handed.
class Events {
public:
    explicit Events(Engine& engine) {
        engine.on_event([this](PlayerEvent event) {
            std::lock_guard<std::mutex> hold(lock_);
            seen_.push_back(event);
        });
    }
    // Whether an event of `kind` naming `serial` has arrived.
    bool has(Kind kind, std::uint64_t serial) const {
        std::lock_guard<std::mutex> hold(lock_);
        for (const auto& e : seen_) {
            if (e.kind == kind && e.media_serial == serial) return true;
        }
        return false;
    }

private:
    mutable std::mutex lock_;
    std::vector<PlayerEvent> seen_;
};

TEST(VlcEngine, StatesAndEventsFollowTheCommandsAndNameTheirMedia) {
    auto engine = make_engine();
    Events events(*engine);
    EXPECT_FALSE(engine->has_media());
    EXPECT_EQ(engine->meta(), std::nullopt);
    EXPECT_EQ(engine->state(), State::idle);

    engine->set_location(media("long.mp3"));
    const auto first = engine->media_serial();
    ASSERT_TRUE(engine->has_media());
    engine->play();
    ASSERT_TRUE(run_until([&] { return events.has(Kind::playing, first); }));
    EXPECT_TRUE(run_until([&] { return engine->is_playing() && engine->state() == State::playing; }));

    engine->pause();
    ASSERT_TRUE(run_until([&] { return events.has(Kind::paused, first); }));
    EXPECT_EQ(engine->state(), State::paused);
    EXPECT_FALSE(engine->is_playing());

    // A stop is worded as an end; the receiver tells them apart by the state.
    engine->stop();
    ASSERT_TRUE(run_until([&] { return events.has(Kind::ended, first); }));
    EXPECT_EQ(engine->state(), State::stopped);
    EXPECT_TRUE(engine->has_media());

    // A new media gets a new serial, and the engine's word of its end
    // names it.
    engine->set_location(media("tone1.wav"));
    const auto second = engine->media_serial();
    EXPECT_GT(second, first);
    engine->play();
    ASSERT_TRUE(run_until([&] { return engine->state() == State::ended; }, 20s)) << engine->state();
    EXPECT_TRUE(run_until([&] { return events.has(Kind::ended, second); }));
}

TEST(VlcEngine, TimesAreMillisecondsAndUnknownOnesZero) {
    auto engine = make_engine();
    EXPECT_EQ(engine->length(), 0ms);
    EXPECT_EQ(engine->time(), 0ms);
    engine->set_location(media("long.mp3"));
    EXPECT_EQ(engine->length(), 0ms) << "not opened yet";
    engine->play();
    // The file lasts 20 s.
    ASSERT_TRUE(run_until([&] { return engine->length() > 0ms; }));
    EXPECT_GT(engine->length(), 19s);
    EXPECT_LT(engine->length(), 21s);

    engine->set_time(12000ms);
    ASSERT_TRUE(run_until([&] { return engine->time() >= 12000ms; })) << engine->time().count();
    EXPECT_LT(engine->time(), 15000ms);
    EXPECT_TRUE(run_until([&] { return engine->position() >= 0.6f; })) << engine->position();
    engine->set_position(0.25f);
    EXPECT_TRUE(run_until([&] { return engine->time() < 8000ms; })) << engine->time().count();
    engine->stop();
}

// The media's metadata once the engine has read its tags (nothing if it
// never does).
std::optional<orvane::player::NowPlayingMeta> tags_read(const Engine& engine) {
    std::optional<orvane::player::NowPlayingMeta> meta;
    EXPECT_TRUE(run_until([&] {
        meta = engine.meta();
        return meta && !meta->artist.empty();
    }));
    return meta;
}

// Whether `location` set and played reaches playing with its time moving.
bool plays(Engine& engine, const std::string& location) {
    engine.set_location(location);
    engine.play();
    return run_until([&] { return engine.is_playing() && engine.time() > 0ms; });
}

TEST(VlcEngine, TagsOfTheMediaAreItsMetadata) {
    auto engine = make_engine();
    engine->set_location(media("tagged.mp3"));
    engine->play();
    const auto meta = tags_read(*engine);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->title, "Prueba de Tono");
    EXPECT_EQ(meta->artist, "Orquesta Local");
    EXPECT_EQ(meta->now_playing, "");
    engine->stop();
}

// Mute is the engine's own state beside the level: set before anything
// plays, it holds while a media plays, through a new level and a new
// media, until it is lifted. The silent output keeps no level, so this
// runs on the memory output, which keeps both as a sound card does.
TEST(VlcEngine, MuteHoldsBesideTheVolumeAndAcrossMedia) {
    auto engine = orvane::player::vlc::make_engine({"--aout=amem", "--vout=dummy"});
    engine->set_mute(true);
    engine->set_location(media("long.mp3"));
    engine->play();
    ASSERT_TRUE(run_until([&] { return engine->is_playing() && engine->volume() >= 0; }));
    EXPECT_TRUE(engine->is_muted()) << "set before playing";
    engine->set_volume(40);
    EXPECT_TRUE(run_until([&] { return engine->volume() == 40; }));
    EXPECT_TRUE(engine->is_muted()) << "a new level lifted the mute";
    engine->set_location(media("tagged.mp3"));
    engine->play();
    ASSERT_TRUE(run_until([&] { return engine->is_playing(); }));
    EXPECT_TRUE(engine->is_muted()) << "a new media lifted the mute";
    engine->set_mute(false);
    EXPECT_TRUE(run_until([&] { return !engine->is_muted(); }));
    EXPECT_EQ(engine->volume(), 40);
    engine->stop();
}

int threads_of_this_process() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

// The engine's own decoder count is one thread per core and one more; a
// 360p picture is decoded by one. Playing it then starts four threads on
// 15 cores (input, decoder, outputs), ten with the engine's count. The same
// whether its headers were read when it was set or ahead, on the thread
// that made the engine (as at start-up).
TEST(VlcEngine, SmallPictureIsDecodedByOneThreadWhateverTheCores) {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    if (cores < 12) GTEST_SKIP() << "a per-core count is not told apart on " << cores << " cores";
    const std::string video = media("video.mp4");  // 640 x 360 at 25 frames a second
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "read ahead" : "read when set");
        std::unique_ptr<Engine> engine;
        std::thread([&] {
            engine = make_engine();
            if (ahead) engine->prepare(video);
        }).join();
        const int before = threads_of_this_process();
        engine->set_location(video);
        engine->play();
        ASSERT_TRUE(run_until([&] { return engine->is_playing() && engine->time() > 1000ms; }));
        const int playing = threads_of_this_process();
        engine->stop();
        EXPECT_LE(playing - before, 6) << before << " threads before playing, " << playing
                                       << " while playing";
    }
}

// What was read ahead stands in only for the same location: another one
// set first plays itself, and the one read ahead, set later, plays too.
// A folder is not read ahead (its headers would be its listing).
TEST(VlcEngine, MediaReadAheadIsPlayedOnlyForItsOwnLocation) {
    auto engine = make_engine();
    EXPECT_FALSE(engine->sets_at_once(media("video.mp4")));
    engine->prepare(media("video.mp4"));
    EXPECT_TRUE(engine->sets_at_once(media("video.mp4")));
    EXPECT_FALSE(engine->sets_at_once(media("video2.mp4")));
    EXPECT_TRUE(engine->sets_at_once("http://127.0.0.1:9/radio"));
    engine->set_location(media("tagged.mp3"));
    EXPECT_FALSE(engine->sets_at_once(media("video.mp4")));
    engine->play();
    const auto meta = tags_read(*engine);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->title, "Prueba de Tono");
    EXPECT_TRUE(plays(*engine, media("video.mp4")));
    engine->stop();

    TempDir dir;
    auto other = make_engine();
    other->prepare(dir.str());
    EXPECT_FALSE(other->sets_at_once(dir.str()));
    EXPECT_TRUE(plays(*other, media("video.mp4")));
    other->stop();
}

// The engine's header reader ends its thread after it has said it is done;
// the library's code must outlast the engine for that thread to leave it.
TEST(VlcEngine, LibraryStaysLoadedAfterTheEngineHasGone) {
    {
        auto engine = make_engine();
        engine->prepare(media("video.mp4"));
        ASSERT_TRUE(engine->sets_at_once(media("video.mp4")));
    }
    for (const char* name : {"libvlc.so.5", "libvlccore.so.9"}) {
        void* loaded = ::dlopen(name, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(loaded, nullptr) << name << " was unloaded with the engine";
        if (loaded) ::dlclose(loaded);
    }
}

TEST(VlcEngine, LibraryThatCannotBeLoadedIsTheMissingEngine) {
    TempDir dir;
    ScopedEnv env("ORVANE_LIBVLC", dir.str() + "/libvlc.so.5");
    try {
        make_engine();
        FAIL() << "made an engine without its library";
    } catch (const orvane::player::EngineMissing& e) {
        EXPECT_NE(std::string(e.what()).find(dir.str()), std::string::npos) << e.what();
    }
}

}  // namespace

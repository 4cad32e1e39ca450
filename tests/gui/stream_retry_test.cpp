// A station that drops is opened again, in a real window under Xvfb on the
// scripted engine: the test says when a stream drops or fails and reads
// what the window asked of the engine and wrote as diagnostic lines. The
// real engine against a real station is in engine_playback_test.cpp.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/diagnostics.h"
#include "gui/support/gui_test.h"
#include "gui/support/main_frame_fixture.h"
#include "gui/support/scripted_engine.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"

namespace {

using namespace orvane::test;
using State = orvane::player::EngineState;

const std::string RADIO = "http://127.0.0.1:9/radio";
const std::string TITLE = "Orvane Media Player - [Radio Prueba] Tema Uno";

class StreamRetry : public ScriptedFrameFixture {
protected:
    // A live station, playing with its title shown.
    void play_radio() {
        ScriptedEngine::Media live;
        live.length = std::chrono::milliseconds::zero();
        live.meta = {"Tema Uno", "Radio Prueba", ""};
        engine->script(RADIO, live);
        frame->playback().play_address(RADIO);
        ASSERT_TRUE(run_until([&] { return title() == TITLE; })) << title();
    }

    int opened(const std::string& location) { return engine->count("set_location " + location); }

    // The lines of the tries and of entries that could not be played.
    std::vector<std::string> lines() const {
        std::vector<std::string> ours;
        for (const auto& line : diagnostics.lines()) {
            if (line.rfind("Nuevo intento ", 0) == 0 || line.rfind("No se pudo reproducir ", 0) == 0) {
                ours.push_back(line);
            }
        }
        return ours;
    }

    orvane::DiagnosticCapture diagnostics;
};

// The station drops: one line, a wait, the same address opened again while
// the title stays; a failed try waits twice as long and says why; a try
// that plays starts the waits anew, and the title follows the station.
TEST_F(StreamRetry, DroppedStationIsOpenedAgainKeepingItsTitle) {
    play_radio();
    // The server is gone: the next try cannot connect.
    ScriptedEngine::Media refused;
    refused.failure = "cannot connect to 127.0.0.1:9";
    const ScriptedEngine::Media live = [&] {
        ScriptedEngine::Media m;
        m.length = std::chrono::milliseconds::zero();
        m.meta = {"Tema Uno", "Radio Prueba", ""};
        return m;
    }();
    engine->script(RADIO, refused);
    engine->finish();
    settle();
    EXPECT_EQ(opened(RADIO), 1) << "tried again without waiting";
    EXPECT_EQ(lines(),
              std::vector<std::string>{
                  "Nuevo intento 1 de 5 de abrir radio dentro de 1 s: se cortó la emisión"});
    ASSERT_TRUE(run_until([&] { return opened(RADIO) == 2; }, 5s));
    EXPECT_EQ(title(), TITLE);
    EXPECT_EQ(frame->playback().current_index(), 0);

    // This try failed: the engine's words go on the next try's line. The
    // server is back for the next.
    engine->script(RADIO, live);
    settle();
    EXPECT_EQ(lines().back(),
              "Nuevo intento 2 de 5 de abrir radio dentro de 2 s: cannot connect to 127.0.0.1:9");
    EXPECT_FALSE(frame->get_playlist()->is_unplayable(0));
    ASSERT_TRUE(run_until([&] { return opened(RADIO) == 3; }, 6s));
    ASSERT_TRUE(run_until([&] { return engine->state() == State::playing; }));
    engine->change_meta({"Tema Dos", "Radio Prueba", ""});
    EXPECT_TRUE(run_until([&] { return title() == "Orvane Media Player - [Radio Prueba] Tema Dos"; }))
        << title();

    engine->finish();
    settle();
    EXPECT_EQ(lines().back(),
              "Nuevo intento 1 de 5 de abrir radio dentro de 1 s: se cortó la emisión");
    EXPECT_EQ(lines().size(), 3u);
}

// A stop, a pause or another entry while a try waits: no try is made.
TEST_F(StreamRetry, StopPauseOrAnotherEntryCancelsTheTries) {
    frame->playback().add_to_playlist("/m/tone1.wav");
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"stop", [&] { frame->playback().stop(); }},
        {"pause", [&] { frame->playback().pause(); }},
        {"another entry", [&] { frame->playback().play_index(0); }},
    };
    for (const auto& c : cases) {
        play_radio();
        const int before = opened(RADIO);
        engine->finish();
        settle();
        c.act();
        run_for(1600ms);
        EXPECT_EQ(opened(RADIO), before) << c.name;
    }
}

}  // namespace

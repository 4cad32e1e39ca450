// The transport, the keys that drive it and the refresh timer, in a real
// window under Xvfb, against the scripted engine: each test says what the
// media do and reads what the window asked of the engine. What only the
// real engine shows is in engine_playback_test.cpp.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include "gui/support/gui_test.h"
#include "gui/support/main_frame_fixture.h"
#include "gui/support/scripted_engine.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"

namespace {

using namespace orvane::test;
using State = orvane::player::EngineState;

const std::vector<std::string> TONES = {"/m/tone1.wav", "/m/tone2.wav", "/m/tone3.wav"};

class Transport : public ScriptedFrameFixture {
protected:
    void add_tones() {
        for (const auto& location : TONES) frame->playback().add_to_playlist(location);
    }

    // The media now playing ends; returns once the window has acted on it.
    void finish() {
        engine->finish();
        settle();
    }

    // The user moves a slider to `value`.
    static void move(wxSlider* slider, int value) {
        slider->SetValue(value);
        wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
        moved.SetEventObject(slider);
        moved.SetInt(value);
        slider->ProcessWindowEvent(moved);
    }
};

TEST_F(Transport, ListPlaysThroughAndStopsOnceOnTheLastWithoutRepeat) {
    add_tones();
    // No media set yet: Play starts the first entry.
    click(button("Reproducir"));
    ASSERT_EQ(frame->playback().current_index(), 0);
    EXPECT_EQ(title(), "Orvane Media Player - tone1.wav");
    EXPECT_EQ(engine->location(), TONES[0]);

    finish();
    EXPECT_EQ(frame->playback().current_index(), 1);
    EXPECT_EQ(engine->location(), TONES[1]);
    finish();
    EXPECT_EQ(frame->playback().current_index(), 2);
    EXPECT_EQ(title(), "Orvane Media Player - tone3.wav");
    engine->clear_calls();
    finish();
    EXPECT_EQ(engine->calls(), std::vector<std::string>{"stop"});
    EXPECT_EQ(engine->state(), State::stopped);

    // The end is acted on once: the stop's own word and later ticks start
    // nothing.
    run_for(1200ms);
    EXPECT_EQ(frame->playback().current_index(), 2);
    EXPECT_EQ(engine->calls(), std::vector<std::string>{"stop"});
    EXPECT_FALSE(frame->is_timer_running());
}

TEST_F(Transport, RepeatWrapsToTheFirstEntryAndLabelsTheNextPress) {
    add_tones();
    wxButton* repeat = button("Activar Repetición");
    click(repeat);
    EXPECT_TRUE(frame->playback().repeat());
    EXPECT_EQ(repeat->GetLabel().utf8_string(), "Desactivar Repetición");

    frame->playback().play_index(1);
    std::vector<long> started{frame->playback().current_index()};
    for (int i = 0; i < 3; ++i) {
        finish();
        started.push_back(frame->playback().current_index());
    }
    EXPECT_EQ(started, (std::vector<long>{1, 2, 0, 1}));
    EXPECT_EQ(engine->count("stop"), 0);

    click(repeat);
    EXPECT_FALSE(frame->playback().repeat());
    EXPECT_EQ(repeat->GetLabel().utf8_string(), "Activar Repetición");
}

// An end reported by the engine is acted on as it comes: a run of entries
// that end at once is walked at the engine's pace, not one per tick.
TEST_F(Transport, EntriesThatEndAtOnceAdvanceOnTheEnginesWordNotOnTicks) {
    const int files = 24;
    for (int i = 0; i < files; ++i) {
        const std::string location = "/m/roto" + std::to_string(i) + ".mp3";
        ScriptedEngine::Media broken;
        broken.ends_at_once = true;
        engine->script(location, broken);
        frame->playback().add_to_playlist(location);
    }
    int ticks = 0;
    frame->Bind(wxEVT_TIMER, [&](wxTimerEvent& e) {
        ++ticks;
        e.Skip();
    });
    frame->playback().play_index(0);
    ASSERT_TRUE(run_until([&] { return engine->state() == State::stopped; }))
        << "stuck at " << frame->playback().current_index();
    EXPECT_EQ(frame->playback().current_index(), files - 1);
    EXPECT_EQ(engine->count("play"), files);
    EXPECT_EQ(engine->count("stop"), 1);
    EXPECT_LT(ticks, files / 2) << "advanced by the ticks";
}

TEST_F(Transport, MetadataBecomesTheTitleAndFollowsItsChanges) {
    ScriptedEngine::Media tagged;
    tagged.meta = {"", "Prueba de Tono", "Orquesta Local"};
    engine->script("/m/tagged.mp3", tagged);
    frame->playback().add_to_playlist("/m/tagged.mp3");
    frame->playback().play_index(0);
    // The file name first, the tags once a tick has read them.
    EXPECT_EQ(title(), "Orvane Media Player - tagged.mp3");
    EXPECT_TRUE(run_until([&] { return title() == "Orvane Media Player - Orquesta Local - Prueba de Tono"; }))
        << title();

    // A stream's now-playing text goes with its name in brackets.
    engine->change_meta({"Tema Dos", "Radio Prueba", ""});
    EXPECT_TRUE(run_until([&] { return title() == "Orvane Media Player - [Radio Prueba] Tema Dos"; }))
        << title();
    // Nothing to show leaves the title as it is.
    engine->change_meta({"", "", "Solo Artista"});
    settle();
    run_for(1100ms);
    EXPECT_EQ(title(), "Orvane Media Player - [Radio Prueba] Tema Dos");
    EXPECT_EQ(frame->playback().meta_title(), "[Radio Prueba] Tema Dos");

    // A new entry starts from its file name again.
    frame->playback().play_address("http://127.0.0.1:9/radio");
    EXPECT_EQ(title(), "Orvane Media Player - radio");
    EXPECT_EQ(frame->playback().meta_title(), "");
}

TEST_F(Transport, PlayResumesOrRestartsTheMediaTheEngineHolds) {
    // Nothing set and nothing listed: Play does nothing.
    click(button("Reproducir"));
    EXPECT_EQ(frame->playback().current_index(), -1);
    EXPECT_FALSE(engine->has_media());
    EXPECT_EQ(engine->count("play"), 0);
    EXPECT_EQ(title(), "Orvane Media Player");

    frame->playback().add_to_playlist("/m/long.mp3");
    engine->clear_calls();
    EXPECT_FALSE(key(' ', true));  // not playing: Play, which starts entry 0
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"set_location /m/long.mp3", "play"}));
    EXPECT_EQ(frame->playback().current_index(), 0);

    EXPECT_FALSE(key(' ', true));  // playing: Pause
    EXPECT_EQ(engine->state(), State::paused);
    click(button("Pausar"));  // a second pause resumes
    EXPECT_EQ(engine->state(), State::playing);

    click(button("Detener"));
    ASSERT_EQ(engine->state(), State::stopped);
    // The test is on the player's media, not on the list: the same media
    // plays again, with no new one made.
    frame->get_playlist()->clear();
    engine->clear_calls();
    click(button("Reproducir"));
    EXPECT_EQ(engine->calls(), std::vector<std::string>{"play"});
    EXPECT_EQ(engine->state(), State::playing);
}

TEST_F(Transport, PositionSliderFollowsPlaybackWithoutSeekingAndSeeksWhenMoved) {
    wxSlider* timeslider = slider(1000);
    int slider_events = 0;
    timeslider->Bind(wxEVT_SLIDER, [&](wxCommandEvent& e) {
        ++slider_events;
        e.Skip();
    });
    ScriptedEngine::Media ten_seconds;
    ten_seconds.length = 10000ms;
    engine->script("/m/long.mp3", ten_seconds);
    frame->playback().add_to_playlist("/m/long.mp3");
    frame->playback().play_index(0);
    engine->advance_to(2499ms);
    // Truncated toward zero.
    ASSERT_TRUE(run_until([&] { return timeslider->GetValue() == 249; })) << timeslider->GetValue();
    EXPECT_EQ(slider_events, 0) << "the timer's moves must not count as the user's";
    EXPECT_EQ(engine->count("set_position 0.249"), 0);

    // The user drags to the middle: every move seeks.
    move(timeslider, 400);
    move(timeslider, 500);
    EXPECT_EQ(slider_events, 2);
    EXPECT_EQ(engine->count("set_position 0.400"), 1);
    EXPECT_EQ(engine->count("set_position 0.500"), 1);

    // Ctrl+Right and Ctrl+Left move five seconds; back stops at the start.
    engine->advance_to(6000ms);
    EXPECT_FALSE(key(WXK_RIGHT, true));
    EXPECT_EQ(engine->count("set_time 11000"), 1);
    engine->advance_to(3000ms);
    EXPECT_FALSE(key(WXK_LEFT, true));
    EXPECT_EQ(engine->count("set_time 0"), 1);

    // Paused, the slider stays where playback left it.
    frame->playback().pause();
    settle();
    engine->advance_to(9000ms);
    run_for(1100ms);
    EXPECT_LT(timeslider->GetValue(), 900);
}

TEST_F(Transport, RefreshTimerRunsOnlyWhilePlaybackHasSomethingToFollow) {
    // Nothing loaded: no ticks at all.
    EXPECT_FALSE(frame->is_timer_running());
    frame->playback().add_to_playlist("/m/long.mp3");
    frame->playback().play_index(0);
    settle();
    ASSERT_TRUE(frame->is_timer_running());

    frame->playback().pause();
    EXPECT_TRUE(run_until([&] { return !frame->is_timer_running(); }));
    // Resumed by the engine's own toggle: its word that it plays again
    // brings the ticks back, and the slider follows again.
    wxSlider* timeslider = slider(1000);
    const int paused_at = timeslider->GetValue();
    frame->playback().pause();
    ASSERT_TRUE(run_until([&] { return frame->is_timer_running(); }));
    engine->advance_to(30000ms);
    EXPECT_TRUE(run_until([&] { return timeslider->GetValue() > paused_at; }));

    frame->playback().stop();
    EXPECT_TRUE(run_until([&] { return !frame->is_timer_running(); }));
}

TEST_F(Transport, ShortcutsThatDoNothingStillGoNoFurther) {
    // No media, so no length; an empty list.
    for (int code : {int(WXK_RIGHT), int(WXK_LEFT)}) {
        EXPECT_FALSE(key(code, true)) << code;
    }
    EXPECT_FALSE(key('N'));
    EXPECT_FALSE(key('P', false, true));
    EXPECT_EQ(frame->playback().current_index(), -1);
    EXPECT_FALSE(engine->has_media());
    // Everything else reaches the focused control and the menus.
    for (int code : {int('A'), int(WXK_SPACE), int(WXK_RETURN), int(WXK_RIGHT), int(WXK_TAB)}) {
        EXPECT_TRUE(key(code)) << code;
    }
    EXPECT_TRUE(key('Q', true));

    // A live stream has no length: the seek keys do nothing either.
    ScriptedEngine::Media live;
    live.length = 0ms;
    engine->script("http://127.0.0.1:9/radio", live);
    frame->playback().play_address("http://127.0.0.1:9/radio");
    engine->advance_to(8000ms);
    EXPECT_FALSE(key(WXK_RIGHT, true));
    EXPECT_FALSE(key(WXK_LEFT, true));
    for (const auto& call : engine->calls()) EXPECT_EQ(call.rfind("set_time", 0), std::string::npos);
}

TEST_F(Transport, VolumeKeysStopAtTheBoundsAndApplyTheSlider) {
    wxSlider* volume = slider(100);
    auto* label = find<wxStaticText>(
        [](wxStaticText* t) { return t->GetLabel().StartsWith("Vol: "); });
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabel(), "Vol: 70%");
    // Nothing applies the slider at start: the engine keeps its own level.
    EXPECT_EQ(engine->volume(), -1);

    volume->SetValue(97);
    EXPECT_FALSE(key(WXK_UP, true));
    EXPECT_EQ(volume->GetValue(), 100);
    EXPECT_FALSE(key(WXK_UP, true));
    EXPECT_EQ(volume->GetValue(), 100);
    EXPECT_EQ(label->GetLabel(), "Vol: 100%");
    EXPECT_EQ(engine->volume(), 100);

    volume->SetValue(3);
    EXPECT_FALSE(key(WXK_DOWN, true));
    EXPECT_FALSE(key(WXK_DOWN, true));
    EXPECT_EQ(volume->GetValue(), 0);
    EXPECT_EQ(label->GetLabel(), "Vol: 0%");
    EXPECT_EQ(engine->volume(), 0);

    move(volume, 40);
    EXPECT_EQ(label->GetLabel(), "Vol: 40%");
    EXPECT_EQ(engine->volume(), 40);
}

TEST_F(Transport, NavigationButtonsRowActivationAndShuffle) {
    add_tones();
    click(button("Siguiente"));
    EXPECT_EQ(frame->playback().current_index(), 0);
    click(button("Anterior"));  // wraps from the first to the last
    EXPECT_EQ(frame->playback().current_index(), 2);
    EXPECT_EQ(engine->location(), TONES[2]);

    TalvikPlaylist* list = frame->get_playlist();
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    activated.SetEventObject(list);
    activated.m_itemIndex = 1;
    list->ProcessWindowEvent(activated);
    EXPECT_EQ(frame->playback().current_index(), 1);
    EXPECT_EQ(list->selected_row(), 1);

    auto* shuffle = button<wxToggleButton>("Aleatorio");
    shuffle->SetValue(true);
    wxCommandEvent toggled(wxEVT_TOGGLEBUTTON, shuffle->GetId());
    toggled.SetEventObject(shuffle);
    toggled.SetInt(1);
    shuffle->ProcessWindowEvent(toggled);
    ASSERT_TRUE(frame->playback().shuffle());
    // Uniform draws over the whole list, the current entry included; an
    // end under shuffle always starts another entry.
    std::set<long> next_drawn, prev_drawn, end_drawn;
    for (int i = 0; i < 40; ++i) {
        key('N');
        next_drawn.insert(frame->playback().current_index());
        key('P');
        prev_drawn.insert(frame->playback().current_index());
    }
    for (int i = 0; i < 30; ++i) {
        finish();
        end_drawn.insert(frame->playback().current_index());
    }
    EXPECT_EQ(next_drawn, (std::set<long>{0, 1, 2}));
    EXPECT_EQ(prev_drawn, (std::set<long>{0, 1, 2}));
    EXPECT_EQ(end_drawn, (std::set<long>{0, 1, 2}));
    EXPECT_EQ(engine->count("stop"), 0);

    shuffle->SetValue(false);
    toggled.SetInt(0);
    shuffle->ProcessWindowEvent(toggled);
    EXPECT_FALSE(frame->playback().shuffle());
}

// A word about a media replaced since is old news: that the previous entry
// started playing does not bring the ticks back once the new one stopped.
TEST_F(Transport, LateWordAboutAReplacedMediaIsIgnored) {
    add_tones();
    frame->playback().play_index(0);
    const auto first = engine->media_serial();
    frame->playback().play_index(1);
    frame->playback().stop();
    ASSERT_TRUE(run_until([&] { return !frame->is_timer_running(); }));

    engine->send(ScriptedEngine::Kind::playing, first);
    settle();
    EXPECT_FALSE(frame->is_timer_running());
    // The same word about the media it holds does.
    engine->send(ScriptedEngine::Kind::playing, engine->media_serial());
    settle();
    EXPECT_TRUE(frame->is_timer_running());
}

}  // namespace

// The transport and the refresh timer against the real engine playing
// generated media, in a real window under Xvfb.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <X11/Xlib.h>
#include <unistd.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

#include "gui/support/gui_test.h"
#include "gui/support/main_frame_fixture.h"
#include "gui/support/scripted_engine.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"
#include "support/test_server.h"

namespace {

using namespace orvane::test;

class Transport : public FrameFixture {
protected:
    void add_tones() {
        for (const char* name : {"tone1.wav", "tone2.wav", "tone3.wav"}) {
            frame->add_to_playlist(media(name));
        }
    }

    // Runs the loop until `done`, noting each entry started on the way.
    bool record_until(std::vector<long>& started, const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = 20s) {
        return run_until(
            [&] {
                const long now = frame->get_current_index();
                if (started.empty() || started.back() != now) started.push_back(now);
                return done();
            },
            timeout);
    }

    orvane::player::EngineState state() { return frame->get_player().state(); }
};

TEST_F(Transport, ListPlaysThroughAndStopsOnTheLastWithoutRepeat) {
    add_tones();
    // No media set yet: Play starts the first entry.
    click(button("Reproducir"));
    ASSERT_EQ(frame->get_current_index(), 0);
    EXPECT_EQ(title(), "Orvane Media Player - tone1.wav");

    std::vector<long> started;
    ASSERT_TRUE(record_until(started, [&] {
        return frame->get_current_index() == 2 && state() == orvane::player::EngineState::stopped;
    })) << "state " << state();
    EXPECT_EQ(started, (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(title(), "Orvane Media Player - tone3.wav");

    // The end is acted on once: later ticks start nothing.
    run_for(1200ms);
    EXPECT_EQ(frame->get_current_index(), 2);
    EXPECT_EQ(state(), orvane::player::EngineState::stopped);
}

TEST_F(Transport, RepeatWrapsToTheFirstEntryAndLabelsTheNextPress) {
    add_tones();
    wxButton* repeat = button("Activar Repetición");
    click(repeat);
    EXPECT_TRUE(frame->get_is_repeat());
    EXPECT_EQ(repeat->GetLabel().utf8_string(), "Desactivar Repetición");

    frame->play_index(1);
    std::vector<long> started;
    ASSERT_TRUE(record_until(started, [&] { return started.size() >= 4; }));
    EXPECT_EQ(started, (std::vector<long>{1, 2, 0, 1}));

    click(repeat);
    EXPECT_FALSE(frame->get_is_repeat());
    EXPECT_EQ(repeat->GetLabel().utf8_string(), "Activar Repetición");
}

TEST_F(Transport, TaggedFileShowsArtistAndTitle) {
    frame->add_to_playlist(media("tagged.mp3"));
    // Repeat keeps the short file coming back until a tick sees it playing.
    click(button("Activar Repetición"));
    click(button("Reproducir"));
    EXPECT_TRUE(run_until(
        [&] { return title() == "Orvane Media Player - Orquesta Local - Prueba de Tono"; }))
        << title();
}

TEST_F(Transport, IcyStreamTitleBecomesTheTitleAndFollowsItsChanges) {
    TestServer server(TestServer::Mode::plain);
    Route radio;
    radio.icy_file = media("long.mp3");
    radio.icy_title = "Tema Uno";
    radio.icy_metaint = 4096;
    // Paced like a live station, so the engine reads each change as it comes
    // instead of having buffered far ahead.
    radio.icy_rate = 8000;
    server.set_route("/radio", radio);

    frame->PlayManualURL(server.url("/radio"));
    EXPECT_EQ(title(), "Orvane Media Player - radio");
    ASSERT_TRUE(run_until([&] { return title().find("Tema Uno") != std::string::npos; }))
        << title();
    // The stream's name is its title, the StreamTitle its now-playing text.
    EXPECT_EQ(title(), "Orvane Media Player - [Orvane Test Radio] Tema Uno");

    radio.icy_title = "Tema Dos";
    server.set_route("/radio", radio);
    EXPECT_TRUE(run_until(
        [&] { return title() == "Orvane Media Player - [Orvane Test Radio] Tema Dos"; }))
        << title();
    frame->OnStop();
}

TEST_F(Transport, PlayResumesOrRestartsTheMediaTheEngineHolds) {
    // Nothing set and nothing listed: Play does nothing.
    click(button("Reproducir"));
    EXPECT_EQ(frame->get_current_index(), -1);
    EXPECT_FALSE(frame->get_player().has_media());
    EXPECT_EQ(title(), "Orvane Media Player");

    frame->add_to_playlist(media("long.mp3"));
    EXPECT_FALSE(key(' ', true));  // not playing: Play, which starts entry 0
    ASSERT_TRUE(run_until([&] { return state() == orvane::player::EngineState::playing; }));
    EXPECT_EQ(frame->get_current_index(), 0);

    EXPECT_FALSE(key(' ', true));  // playing: Pause
    ASSERT_TRUE(run_until([&] { return state() == orvane::player::EngineState::paused; }));
    click(button("Pausar"));  // a second pause resumes
    ASSERT_TRUE(run_until([&] { return state() == orvane::player::EngineState::playing; }));

    click(button("Detener"));
    ASSERT_EQ(state(), orvane::player::EngineState::stopped);
    // The test is on the player's media, not on the list.
    frame->get_playlist()->clear();
    click(button("Reproducir"));
    EXPECT_TRUE(run_until([&] { return state() == orvane::player::EngineState::playing; })) << state();
    frame->OnStop();
}

TEST_F(Transport, PositionSliderFollowsPlaybackWithoutSeekingAndSeeksWhenMoved) {
    wxSlider* timeslider = slider(1000);
    int slider_events = 0;
    timeslider->Bind(wxEVT_SLIDER, [&](wxCommandEvent& e) {
        ++slider_events;
        e.Skip();
    });
    frame->add_to_playlist(media("long.mp3"));
    frame->play_index(0);
    ASSERT_TRUE(run_until([&] { return timeslider->GetValue() > 0; }));
    EXPECT_EQ(slider_events, 0) << "the timer's moves must not count as the user's";

    // The user drags to the middle.
    timeslider->SetValue(500);
    wxCommandEvent moved(wxEVT_SLIDER, timeslider->GetId());
    moved.SetEventObject(timeslider);
    moved.SetInt(500);
    timeslider->ProcessWindowEvent(moved);
    EXPECT_EQ(slider_events, 1);
    ASSERT_TRUE(run_until([&] { return frame->get_player().position() >= 0.5f; }))
        << frame->get_player().position();
    EXPECT_TRUE(run_until([&] { return timeslider->GetValue() >= 500; }));

    // Ctrl+Right and Ctrl+Left move five seconds; back stops at the start.
    const auto before = frame->get_player().time();
    EXPECT_FALSE(key(WXK_RIGHT, true));
    ASSERT_TRUE(run_until([&] { return frame->get_player().time() >= before + 4500ms; }))
        << before.count() << " -> " << frame->get_player().time().count();
    frame->get_player().set_time(2000ms);
    ASSERT_TRUE(run_until([&] { return frame->get_player().time() < 4000ms; }));
    EXPECT_FALSE(key(WXK_LEFT, true));
    EXPECT_TRUE(run_until([&] { return frame->get_player().time() < 1000ms; }))
        << frame->get_player().time().count();
    frame->OnStop();
}

TEST_F(Transport, RefreshTimerRunsOnlyWhilePlaybackHasSomethingToFollow) {
    // Nothing loaded: no ticks at all.
    EXPECT_FALSE(frame->is_timer_running());
    frame->add_to_playlist(media("long.mp3"));
    frame->play_index(0);
    ASSERT_TRUE(run_until([&] { return state() == orvane::player::EngineState::playing && frame->is_timer_running(); }));

    frame->OnPause();
    EXPECT_TRUE(run_until([&] { return !frame->is_timer_running(); })) << state();
    // Resumed by the engine's own toggle: its word that it plays again
    // brings the ticks back, and the slider follows again.
    wxSlider* timeslider = slider(1000);
    const int paused_at = timeslider->GetValue();
    frame->OnPause();
    ASSERT_TRUE(run_until([&] { return frame->is_timer_running(); })) << state();
    EXPECT_TRUE(run_until([&] { return timeslider->GetValue() > paused_at; }));

    frame->OnStop();
    EXPECT_TRUE(run_until([&] { return !frame->is_timer_running(); })) << state();
}

// Points of the video panel that are brightly coloured, read from the X
// server's screen (what a user sees, the engine's own window included).
int bright_points(wxPanel* panel) {
    const wxRect area = panel->GetScreenRect();
    Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    XImage* img = XGetImage(x, DefaultRootWindow(x), area.x, area.y,
                            static_cast<unsigned>(area.width), static_cast<unsigned>(area.height),
                            AllPlanes, ZPixmap);
    if (!img) return -1;
    int bright = 0;
    for (int py = 0; py < img->height; py += 8) {
        for (int px = 0; px < img->width; px += 8) {
            const unsigned long p = XGetPixel(img, px, py);
            if (((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) > 150) ++bright;
        }
    }
    XDestroyImage(img);
    return bright;
}

// Paused, the engine stops drawing the video (its track is held) while the
// panel goes on showing the picture; resuming plays on from the pause.
TEST_F(Transport, PausedVideoStaysOnScreenWithoutTheEngineDrawingIt) {
    frame->add_to_playlist(media("video.mp4"));
    frame->play_index(0);
    auto& player = frame->get_player();
    ASSERT_TRUE(run_until([&] { return player.is_playing() && player.time() > 1500ms; }, 20s));
    // The copy is made in a private folder of its own, which goes with it: a
    // link planted in the shared temporary folder under a name that could be
    // guessed (here the process's) leads nowhere.
    TempDir temp;
    ScopedEnv env;
    env.set("TMPDIR", temp.str());
    const auto victim = temp.path() / "otro.txt";
    std::ofstream(victim) << "intacto";
    const auto planted = temp.path() / ("orvane-pausa-" + std::to_string(::getpid()) + ".png");
    std::filesystem::create_symlink(victim, planted);
    frame->OnPause();
    ASSERT_TRUE(run_until([&] { return player.holds_video(); })) << "state " << state();
    EXPECT_EQ(std::filesystem::file_size(victim), 7u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()),
                            std::filesystem::directory_iterator()),
              2);
    // The engine closes its video output on its own thread, a moment later.
    EXPECT_TRUE(run_until([&] { return !player.shows_video(); }, 5s));
    run_for(300ms);
    EXPECT_GT(bright_points(frame->get_video_panel()), 100) << "the paused picture is gone";
    const auto paused_at = player.time();

    frame->OnPause();  // resume
    EXPECT_FALSE(player.holds_video());
    ASSERT_TRUE(run_until([&] { return player.is_playing() && player.shows_video(); }, 10s));
    ASSERT_TRUE(run_until([&] { return player.time() > paused_at + 300ms; }, 10s));
    EXPECT_LT(player.time(), paused_at + 5000ms) << "started again instead of resuming";
    EXPECT_TRUE(run_until([&] { return bright_points(frame->get_video_panel()) > 100; }, 5s));

    // A stop while held leaves no stale picture behind.
    frame->OnPause();
    ASSERT_TRUE(run_until([&] { return player.holds_video(); }));
    frame->OnStop();
    EXPECT_FALSE(player.holds_video());
    EXPECT_TRUE(run_until([&] { return bright_points(frame->get_video_panel()) < 20; }, 5s));
}

// Entries that end at once (files the engine cannot decode) are walked as
// the engine reports each end, not one per refresh tick.
TEST_F(Transport, EntriesThatEndAtOnceAdvanceOnTheEnginesWordNotOnTicks) {
    TempDir dir;
    const int files = 24;
    for (int i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "roto%02d.mp3", i);
        std::ofstream(dir.path() / name) << "no es audio";
    }
    frame->add_to_playlist(dir.str());
    ASSERT_EQ(frame->get_playlist()->count(), files);

    int ticks = 0;
    frame->Bind(wxEVT_TIMER, [&](wxTimerEvent& e) {
        ++ticks;
        e.Skip();
    });
    frame->play_index(0);
    ASSERT_TRUE(run_until([&] { return frame->get_current_index() == files - 1 &&
                                       state() != orvane::player::EngineState::opening; },
                          60s))
        << "stuck at " << frame->get_current_index() << " in state " << state();
    EXPECT_LT(ticks, files / 2) << "advanced by the ticks";
}

TEST_F(Transport, ShortcutsThatDoNothingStillGoNoFurther) {
    // No media, so no length; an empty list.
    for (int code : {int(WXK_RIGHT), int(WXK_LEFT)}) {
        EXPECT_FALSE(key(code, true)) << code;
    }
    EXPECT_FALSE(key('N'));
    EXPECT_FALSE(key('P', false, true));
    EXPECT_EQ(frame->get_current_index(), -1);
    EXPECT_FALSE(frame->get_player().has_media());
    // Everything else reaches the focused control and the menus.
    for (int code : {int('A'), int(WXK_SPACE), int(WXK_RETURN), int(WXK_RIGHT), int(WXK_TAB)}) {
        EXPECT_TRUE(key(code)) << code;
    }
    EXPECT_TRUE(key('Q', true));
}

TEST_F(Transport, VolumeKeysStopAtTheBoundsAndApplyTheSlider) {
    wxSlider* volume = slider(100);
    auto* label = find<wxStaticText>(
        [](wxStaticText* t) { return t->GetLabel().StartsWith("Vol: "); });
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabel(), "Vol: 70%");
    // Nothing applies the slider at start: the engine keeps its own level.
    EXPECT_NE(frame->get_player().volume(), 70);

    volume->SetValue(97);
    EXPECT_FALSE(key(WXK_UP, true));
    EXPECT_EQ(volume->GetValue(), 100);
    EXPECT_FALSE(key(WXK_UP, true));
    EXPECT_EQ(volume->GetValue(), 100);
    EXPECT_EQ(label->GetLabel(), "Vol: 100%");
    EXPECT_EQ(frame->get_player().volume(), 100);

    volume->SetValue(3);
    EXPECT_FALSE(key(WXK_DOWN, true));
    EXPECT_FALSE(key(WXK_DOWN, true));
    EXPECT_EQ(volume->GetValue(), 0);
    EXPECT_EQ(label->GetLabel(), "Vol: 0%");
    EXPECT_EQ(frame->get_player().volume(), 0);

    // The user moves the slider.
    volume->SetValue(40);
    wxCommandEvent moved(wxEVT_SLIDER, volume->GetId());
    moved.SetEventObject(volume);
    moved.SetInt(40);
    volume->ProcessWindowEvent(moved);
    EXPECT_EQ(label->GetLabel(), "Vol: 40%");
    EXPECT_EQ(frame->get_player().volume(), 40);
}

TEST_F(Transport, NavigationButtonsRowActivationAndShuffle) {
    add_tones();
    click(button("Siguiente"));
    EXPECT_EQ(frame->get_current_index(), 0);
    click(button("Anterior"));  // wraps from the first to the last
    EXPECT_EQ(frame->get_current_index(), 2);

    TalvikPlaylist* list = frame->get_playlist();
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    activated.SetEventObject(list);
    activated.m_itemIndex = 1;
    list->ProcessWindowEvent(activated);
    EXPECT_EQ(frame->get_current_index(), 1);
    EXPECT_EQ(list->selected_row(), 1);

    auto* shuffle = button<wxToggleButton>("Aleatorio");
    shuffle->SetValue(true);
    wxCommandEvent toggled(wxEVT_TOGGLEBUTTON, shuffle->GetId());
    toggled.SetEventObject(shuffle);
    toggled.SetInt(1);
    shuffle->ProcessWindowEvent(toggled);
    ASSERT_TRUE(frame->get_is_shuffle());
    // Uniform draws over the whole list, the current entry included.
    std::set<long> next_drawn, prev_drawn;
    for (int i = 0; i < 40; ++i) {
        key('N');
        next_drawn.insert(frame->get_current_index());
        key('P');
        prev_drawn.insert(frame->get_current_index());
    }
    EXPECT_EQ(next_drawn, (std::set<long>{0, 1, 2}));
    EXPECT_EQ(prev_drawn, (std::set<long>{0, 1, 2}));

    shuffle->SetValue(false);
    toggled.SetInt(0);
    shuffle->ProcessWindowEvent(toggled);
    EXPECT_FALSE(frame->get_is_shuffle());
    frame->OnStop();
}

}  // namespace

// What only the real engine shows, in a real window under Xvfb: generated
// media reaching their end, tags and ICY titles read by the engine, video
// drawn into the panel and held while paused, seeks and volume reaching
// the engine. The window's own rules are tested against the scripted
// engine (transport_test.cpp).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/slider.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <unistd.h>

#include "app/diagnostics.h"
#include "gui/support/gui_test.h"
#include "gui/support/main_frame_fixture.h"
#include "gui/support/scripted_engine.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"
#include "support/test_server.h"

namespace {

using namespace orvane::test;
using State = orvane::player::EngineState;

class RealEngine : public FrameFixture {
protected:
    void add_tones() {
        for (const char* name : {"tone1.wav", "tone2.wav", "tone3.wav"}) {
            frame->playback().add_to_playlist(media(name));
        }
    }

    // Runs the loop until `done`, noting each entry started on the way.
    bool record_until(std::vector<long>& started, const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = 20s) {
        return run_until(
            [&] {
                const long now = frame->playback().current_index();
                if (started.empty() || started.back() != now) started.push_back(now);
                return done();
            },
            timeout);
    }

    State state() { return frame->get_player().state(); }

    // A live station: long.mp3 with ICY metadata, its StreamTitle `title`,
    // paced like a live station so the engine reads each change as it
    // comes instead of having buffered far ahead.
    static Route station(const std::string& title) {
        Route radio;
        radio.icy_file = media("long.mp3");
        radio.icy_title = title;
        radio.icy_metaint = 4096;
        radio.icy_rate = 8000;
        return radio;
    }
};

TEST_F(RealEngine, ListPlaysThroughAndStopsOnTheLastWithoutRepeat) {
    add_tones();
    // No media set yet: Play starts the first entry.
    click(button("Reproducir"));
    ASSERT_EQ(frame->playback().current_index(), 0);
    EXPECT_EQ(title(), "Orvane Media Player - tone1.wav");

    std::vector<long> started;
    ASSERT_TRUE(record_until(started, [&] {
        return frame->playback().current_index() == 2 && state() == State::stopped;
    })) << "state " << state();
    EXPECT_EQ(started, (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(title(), "Orvane Media Player - tone3.wav");

    // The end is acted on once: later ticks start nothing.
    run_for(1200ms);
    EXPECT_EQ(frame->playback().current_index(), 2);
    EXPECT_EQ(state(), State::stopped);
}

TEST_F(RealEngine, TaggedFileShowsArtistAndTitle) {
    frame->playback().add_to_playlist(media("tagged.mp3"));
    // Repeat keeps the short file coming back until a tick sees it playing.
    click(button("Activar Repetición"));
    click(button("Reproducir"));
    EXPECT_TRUE(run_until(
        [&] { return title() == "Orvane Media Player - Orquesta Local - Prueba de Tono"; }))
        << title();
}

TEST_F(RealEngine, IcyStreamTitleBecomesTheTitleAndFollowsItsChanges) {
    TestServer server(TestServer::Mode::plain);
    Route radio = station("Tema Uno");
    server.set_route("/radio", radio);

    frame->playback().play_address(server.url("/radio"));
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
    frame->playback().stop();
}

// A station whose server goes away and comes back on the same port: the
// player opens it again and the title follows the new StreamTitle, keeping
// the station's title meanwhile. With the server gone for good, the entry
// ends after the last of five tries and the next one plays.
TEST_F(RealEngine, DroppedStationReconnectsAndEndsAfterTheLastTryWhenGone) {
    orvane::DiagnosticCapture diagnostics;
    const auto tries = [&] {
        int n = 0;
        for (const auto& line : diagnostics.lines()) n += line.rfind("Nuevo intento ", 0) == 0;
        return n;
    };
    TestServer server(TestServer::Mode::plain);
    Route radio = station("Tema Uno");
    server.set_route("/radio", radio);

    frame->playback().play_address(server.url("/radio"));
    frame->playback().add_to_playlist(media("tone1.wav"));
    const std::string first = "Orvane Media Player - [Orvane Test Radio] Tema Uno";
    ASSERT_TRUE(run_until([&] { return title() == first; })) << title();

    // A restart: every connection cut and the port closed for a while.
    server.stop();
    radio.icy_title = "Tema Dos";
    server.set_route("/radio", radio);
    std::vector<std::string> titles;
    ASSERT_TRUE(run_until(
        [&] {
            if (titles.empty() || titles.back() != title()) titles.push_back(title());
            return tries() >= 2;
        },
        20s))
        << "tries " << tries() << ", state " << state();
    server.start();
    const std::string second = "Orvane Media Player - [Orvane Test Radio] Tema Dos";
    ASSERT_TRUE(run_until(
        [&] {
            if (titles.back() != title()) titles.push_back(title());
            return title() == second;
        },
        30s))
        << title() << " after " << tries() << " tries";
    EXPECT_EQ(titles, (std::vector<std::string>{first, second}));
    EXPECT_EQ(frame->playback().current_index(), 0);
    EXPECT_FALSE(frame->get_playlist()->is_unplayable(0));

    // Gone for good: five tries from this drop, then the next entry.
    const int before = tries();
    server.stop();
    ASSERT_TRUE(run_until([&] { return frame->playback().current_index() == 1; }, 90s))
        << tries() - before << " tries, state " << state();
    EXPECT_EQ(tries() - before, 5);
    EXPECT_EQ(title(), "Orvane Media Player - tone1.wav");
    // The last try could not connect: the row says so.
    EXPECT_TRUE(frame->get_playlist()->is_unplayable(0));
    const auto lines = diagnostics.lines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) {
                               return l.rfind("No se pudo reproducir radio: ", 0) == 0;
                           }),
              lines.end());
}

// A missing file and one that is no media are passed over in order, each
// row marked and the engine's reason written once; the next entry plays.
TEST_F(RealEngine, UnplayableFilesAreMarkedWithTheEnginesReason) {
    orvane::DiagnosticCapture diagnostics;
    TempDir dir;
    std::ofstream(dir.path() / "roto.mp3") << "no es audio";
    frame->playback().add_to_playlist((dir.path() / "falta.mp3").string());
    frame->playback().add_to_playlist((dir.path() / "roto.mp3").string());
    frame->playback().add_to_playlist(media("video.mp4"));
    std::vector<long> started;
    frame->playback().play_index(0);
    ASSERT_TRUE(record_until(started, [&] { return state() == State::playing; }));
    EXPECT_EQ(started, (std::vector<long>{0, 1, 2}));
    TalvikPlaylist* list = frame->get_playlist();
    EXPECT_TRUE(list->is_unplayable(0));
    EXPECT_TRUE(list->is_unplayable(1));
    EXPECT_FALSE(list->is_unplayable(2));
    std::vector<std::string> said;
    for (const auto& line : diagnostics.lines()) {
        if (line.rfind("No se pudo reproducir ", 0) == 0) said.push_back(line);
    }
    ASSERT_EQ(said.size(), 2u) << ::testing::PrintToString(diagnostics.lines());
    EXPECT_EQ(said[0].rfind("No se pudo reproducir falta.mp3: ", 0), 0u) << said[0];
    EXPECT_NE(said[0].find("No such file or directory"), std::string::npos) << said[0];
    EXPECT_EQ(said[1].rfind("No se pudo reproducir roto.mp3: ", 0), 0u) << said[1];
    frame->playback().stop();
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
TEST_F(RealEngine, PausedVideoStaysOnScreenWithoutTheEngineDrawingIt) {
    // The copy is made in a private folder of its own, which goes with it: a
    // link planted in the shared temporary folder under a name that could be
    // guessed (here the process's) leads nowhere. The folder is set before
    // anything plays: the engine's threads read the environment as they
    // open their outputs, and changing it under them may crash them.
    TempDir temp;
    ScopedEnv env;
    env.set("TMPDIR", temp.str());
    frame->playback().add_to_playlist(media("video.mp4"));
    frame->playback().play_index(0);
    auto& player = frame->get_player();
    ASSERT_TRUE(run_until([&] { return player.is_playing() && player.time() > 1500ms; }, 20s));
    const auto victim = temp.path() / "otro.txt";
    std::ofstream(victim) << "intacto";
    const auto planted = temp.path() / ("orvane-pausa-" + std::to_string(::getpid()) + ".png");
    std::filesystem::create_symlink(victim, planted);
    frame->playback().pause();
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

    frame->playback().pause();  // resume
    EXPECT_FALSE(player.holds_video());
    ASSERT_TRUE(run_until([&] { return player.is_playing() && player.shows_video(); }, 10s));
    ASSERT_TRUE(run_until([&] { return player.time() > paused_at + 300ms; }, 10s));
    EXPECT_LT(player.time(), paused_at + 5000ms) << "started again instead of resuming";
    EXPECT_TRUE(run_until([&] { return bright_points(frame->get_video_panel()) > 100; }, 5s));

    // A stop while held leaves no stale picture behind.
    frame->playback().pause();
    ASSERT_TRUE(run_until([&] { return player.holds_video(); }));
    frame->playback().stop();
    EXPECT_FALSE(player.holds_video());
    EXPECT_TRUE(run_until([&] { return bright_points(frame->get_video_panel()) < 20; }, 5s));
}

// Entries that end at once (files the engine cannot decode) are walked as
// the engine reports each end, not one per refresh tick.
TEST_F(RealEngine, EntriesThatEndAtOnceAdvanceOnTheEnginesWordNotOnTicks) {
    TempDir dir;
    const int files = 24;
    for (int i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "roto%02d.mp3", i);
        std::ofstream(dir.path() / name) << "no es audio";
    }
    frame->playback().add_to_playlist(dir.str());
    ASSERT_EQ(frame->get_playlist()->count(), files);

    int ticks = 0;
    frame->Bind(wxEVT_TIMER, [&](wxTimerEvent& e) {
        ++ticks;
        e.Skip();
    });
    frame->playback().play_index(0);
    ASSERT_TRUE(run_until([&] { return frame->playback().current_index() == files - 1 &&
                                       state() != State::opening; },
                          60s))
        << "stuck at " << frame->playback().current_index() << " in state " << state();
    EXPECT_LT(ticks, files / 2) << "advanced by the ticks";
}


// The slider's fraction, the seek keys' milliseconds and the volume reach
// the engine in its own units.
TEST_F(RealEngine, SeeksAndVolumeReachTheEngine) {
    auto& player = frame->get_player();
    // Set before anything plays, as at start (without a sound device a
    // playing engine's audio output fails and keeps its level).
    wxSlider* volume = slider(100);
    volume->SetValue(97);
    EXPECT_FALSE(key(WXK_UP, true));
    EXPECT_EQ(player.volume(), 100);
    EXPECT_FALSE(key(WXK_DOWN, true));
    EXPECT_EQ(player.volume(), 95);

    wxSlider* timeslider = slider(1000);
    frame->playback().add_to_playlist(media("long.mp3"));
    frame->playback().play_index(0);
    ASSERT_TRUE(run_until([&] { return player.is_playing() && player.length() > 0ms; }));

    timeslider->SetValue(500);
    wxCommandEvent moved(wxEVT_SLIDER, timeslider->GetId());
    moved.SetEventObject(timeslider);
    moved.SetInt(500);
    timeslider->ProcessWindowEvent(moved);
    ASSERT_TRUE(run_until([&] { return player.position() >= 0.5f; })) << player.position();
    EXPECT_TRUE(run_until([&] { return timeslider->GetValue() >= 500; }));

    // Ctrl+Right and Ctrl+Left move five seconds; back stops at the start.
    const auto before = player.time();
    EXPECT_FALSE(key(WXK_RIGHT, true));
    ASSERT_TRUE(run_until([&] { return player.time() >= before + 4500ms; }))
        << before.count() << " -> " << player.time().count();
    player.set_time(2000ms);
    ASSERT_TRUE(run_until([&] { return player.time() < 4000ms; }));
    EXPECT_FALSE(key(WXK_LEFT, true));
    EXPECT_TRUE(run_until([&] { return player.time() < 1000ms; })) << player.time().count();
    frame->playback().stop();
}

// A real video drawn by the engine into the panel: the panel's pixels on
// screen stop being plain black.
TEST_F(RealEngine, VideoDrawsIntoThePanel) {
    frame->playback().add_to_playlist(media("video.mp4"));
    frame->playback().play_index(0);
    auto& player = frame->get_player();
    ASSERT_TRUE(run_until([&] { return player.is_playing() && player.time() > 500ms; }, 20s));
    EXPECT_TRUE(run_until([&] { return bright_points(frame->get_video_panel()) > 100; }, 10s))
        << "no video pixels in the panel";
    frame->playback().stop();
}

}  // namespace

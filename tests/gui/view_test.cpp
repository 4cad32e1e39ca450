// What the "Ver" menu and the window's input add to playback, as a user
// meets them on a real display: full screen (the window manager's state,
// the screen's size, the pointer's cursor, the window given back), mute,
// the keyboard's media keys and drops from another program over XDND.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "gui/support/gui_test.h"
#include "player/command_table.h"
#include "gui/support/main_frame_fixture.h"
#include "gui/support/screen_pixels.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"

namespace {

using namespace orvane::test;
namespace fs = std::filesystem;

Display* x_display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

Window x_window(wxWindow* w) { return gdk_x11_window_get_xid(gtk_widget_get_window(w->GetHandle())); }

// Whether the window manager holds the window in full screen.
bool wm_full_screen(wxWindow* w) {
    Display* dpy = x_display();
    const Atom fullscreen = XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, x_window(w), XInternAtom(dpy, "_NET_WM_STATE", False), 0, 64,
                           False, XA_ATOM, &type, &format, &count, &after, &data) != Success) {
        return false;
    }
    bool found = false;
    for (unsigned long i = 0; i < count; ++i) found |= reinterpret_cast<Atom*>(data)[i] == fullscreen;
    if (data) XFree(data);
    return found;
}

// Whether the pointer's cursor, as the X server draws it now, shows nothing.
bool cursor_invisible() {
    XFixesCursorImage* image = XFixesGetCursorImage(x_display());
    if (!image) return false;
    bool invisible = true;
    for (int i = 0; i < image->width * image->height; ++i) {
        invisible &= (image->pixels[i] >> 24) == 0;
    }
    XFree(image);
    return invisible;
}

wxPoint centre_on_screen(wxWindow* w) {
    const wxRect r = w->GetScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// The columns of `img` with ink of the label's white.
int white_ink_width(const wxImage& img) {
    int first = -1, last = -1;
    for (int x = 0; x < img.GetWidth(); ++x) {
        for (int y = 0; y < img.GetHeight(); ++y) {
            if (img.GetRed(x, y) > 160 && img.GetGreen(x, y) > 160 && img.GetBlue(x, y) > 160) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

class FullScreen : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        frame->Raise();
        ASSERT_TRUE(run_until([&] { return frame->IsActive(); }));
    }

    void type(int key, int modifiers = wxMOD_NONE) {
        wxUIActionSimulator sim;
        ASSERT_TRUE(sim.Char(key, modifiers));
    }

    // Waits until the window is in full screen or out of it, as the window
    // manager and the window itself both tell.
    ::testing::AssertionResult reaches(bool on) {
        if (run_until([&] { return wm_full_screen(frame) == on && frame->IsFullScreen() == on; }, 5s)) {
            run_for(300ms);  // the new size laid out
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "full screen never became " << on;
    }

    // Where the window's own area is on the screen, as the X server places
    // it (the frame's outer size is the toolkit's estimate of the window
    // manager's border, which full screen changes).
    wxRect client_rect() {
        return {frame->ClientToScreen(wxPoint(0, 0)), frame->GetClientSize()};
    }

    // The window's place once the window manager has stopped moving it.
    wxRect settled_rect() {
        wxRect last = client_rect();
        for (int still = 0; still < 3;) {
            run_for(200ms);
            const wxRect now = client_rect();
            still = now == last ? still + 1 : 0;
            last = now;
        }
        return last;
    }

    void full_screen_shows_only_the_video() {
        const wxRect screen(0, 0, wxGetDisplaySize().x, wxGetDisplaySize().y);
        EXPECT_TRUE(run_until([&] { return frame->get_video_panel()->GetScreenRect() == screen; }, 5s))
            << "video at " << frame->get_video_panel()->GetScreenRect().x << ","
            << frame->get_video_panel()->GetScreenRect().y << " "
            << frame->get_video_panel()->GetScreenRect().width << "x"
            << frame->get_video_panel()->GetScreenRect().height;
        EXPECT_FALSE(frame->get_playlist()->IsShownOnScreen());
        EXPECT_FALSE(frame->get_timeslider()->IsShownOnScreen());
        EXPECT_FALSE(frame->GetMenuBar()->IsShown());
    }
};

// F11 and Esc, with the real engine drawing a video: the window manager's
// full-screen state, the video alone on the whole screen, the keys of the
// window still acting, and the window given back where and as big as it was.
TEST_F(FullScreen, F11EntersEscLeavesAndTheWindowComesBackAsItWas) {
    frame->playback().add_to_playlist(media("video.mp4"));
    frame->playback().play_index(0);
    ASSERT_TRUE(run_until([&] { return frame->get_player().shows_video(); }));
    // Wider than the window's least size, which it takes only once laid
    // out: a narrower size would be widened after it was read as "before".
    frame->SetSize(wxRect(120, 80, 1150, 720));
    const wxRect before = settled_rect();

    type(WXK_F11);
    ASSERT_TRUE(reaches(true));
    full_screen_shows_only_the_video();
    // The keys go on working: Ctrl+Space pauses.
    type(' ', wxMOD_CONTROL);
    EXPECT_TRUE(run_until([&] { return !frame->get_player().is_playing(); }, 5s));

    type(WXK_ESCAPE);
    ASSERT_TRUE(reaches(false));
    EXPECT_TRUE(run_until([&] { return client_rect() == before; }, 5s))
        << "back at " << client_rect().x << "," << client_rect().y << " "
        << client_rect().width << "x" << client_rect().height;
    EXPECT_TRUE(frame->get_playlist()->IsShownOnScreen());
    EXPECT_TRUE(frame->get_timeslider()->IsShownOnScreen());
    EXPECT_TRUE(frame->GetMenuBar()->IsShown());
    // Outside full screen Esc is the focused control's again.
    EXPECT_TRUE(key(WXK_ESCAPE));
}

// A double-click on the video, over the engine's own picture, goes in and
// out; over that picture, too, the pointer hides while it rests.
TEST_F(FullScreen, DoubleClickOnTheVideoAndThePointerOverThePicture) {
    frame->playback().add_to_playlist(media("video.mp4"));
    frame->playback().play_index(0);
    ASSERT_TRUE(run_until([&] { return frame->get_player().shows_video(); }));
    run_for(300ms);
    wxUIActionSimulator sim;
    ASSERT_TRUE(sim.MouseMove(centre_on_screen(frame->get_video_panel())));
    ASSERT_TRUE(sim.MouseDblClick());
    ASSERT_TRUE(reaches(true));
    full_screen_shows_only_the_video();
    // Over the engine's picture the pointer hides and comes back too.
    EXPECT_TRUE(run_until([] { return cursor_invisible(); }, 5s)) << "the pointer stayed after 2 s";
    ASSERT_TRUE(sim.MouseMove(centre_on_screen(frame->get_video_panel()) + wxPoint(40, 40)));
    EXPECT_TRUE(run_until([] { return !cursor_invisible(); }, 3s)) << "the pointer did not come back";

    ASSERT_TRUE(sim.MouseDblClick());
    ASSERT_TRUE(reaches(false));
    EXPECT_FALSE(cursor_invisible());
}

// In full screen the pointer hides after resting 2 s and comes back when it
// moves; leaving shows it again.
TEST_F(FullScreen, PointerHidesWhileItRests) {
    wxUIActionSimulator sim;
    frame->RunCommand(orvane::player::Command::full_screen);
    ASSERT_TRUE(reaches(true));
    ASSERT_TRUE(sim.MouseMove(centre_on_screen(frame->get_video_panel()) + wxPoint(10, 10)));
    run_for(200ms);
    EXPECT_FALSE(cursor_invisible()) << "hidden while it moves";
    EXPECT_TRUE(run_until([] { return cursor_invisible(); }, 5s)) << "the pointer stayed after 2 s";
    ASSERT_TRUE(sim.MouseMove(centre_on_screen(frame->get_video_panel()) + wxPoint(40, 40)));
    EXPECT_TRUE(run_until([] { return !cursor_invisible(); }, 3s)) << "the pointer did not come back " << frame->full_screen().pointer_hidden();

    EXPECT_TRUE(run_until([] { return cursor_invisible(); }, 5s));
    frame->RunCommand(orvane::player::Command::full_screen);
    ASSERT_TRUE(reaches(false));
    EXPECT_TRUE(run_until([] { return !cursor_invisible(); }, 3s));
}

// A maximised window is maximised again on leaving, at the same place.
TEST_F(FullScreen, MaximisedStaysMaximised) {
    frame->Maximize();
    ASSERT_TRUE(run_until([&] { return frame->IsMaximized(); }, 5s));
    const wxRect before = settled_rect();
    frame->RunCommand(orvane::player::Command::full_screen);  // the menu entry's command
    ASSERT_TRUE(reaches(true));
    full_screen_shows_only_the_video();
    frame->RunCommand(orvane::player::Command::full_screen);
    ASSERT_TRUE(reaches(false));
    EXPECT_TRUE(run_until([&] { return frame->IsMaximized() && client_rect() == before; }, 5s))
        << "maximised " << frame->IsMaximized() << ", at " << client_rect().x << ","
        << client_rect().y << " " << client_rect().width << "x"
        << client_rect().height << " instead of " << before.x << "," << before.y << " "
        << before.width << "x" << before.height;
}

class Mute : public ScriptedFrameFixture {};

// Ctrl+M and the menu entry silence and give the sound back; the slider
// keeps its value, the volume keys keep their rules and do not unmute, and
// the label says so on the screen.
TEST_F(Mute, SilencesWithoutTouchingTheVolume) {
    wxStaticText* label = frame->get_vol_label();
    const auto drawn_as = [&](const char* text) {
        const int expected = label->GetTextExtent(wxString::FromUTF8(text)).x;
        int width = 0;
        const bool ok = run_until([&] {
            label->Update();
            width = white_ink_width(screen_pixels(label));
            return std::abs(width - expected) <= 3;
        }, 3s);
        return ok ? ::testing::AssertionSuccess()
                  : ::testing::AssertionFailure() << text << ": ink " << width << " px, text " << expected;
    };
    run_for(300ms);
    ASSERT_TRUE(drawn_as("Vol: 70%"));
    engine->clear_calls();

    EXPECT_FALSE(key('M', true));
    EXPECT_EQ(engine->calls(), std::vector<std::string>{"set_mute 1"});
    EXPECT_TRUE(engine->is_muted());
    EXPECT_EQ(frame->get_vol_slider()->GetValue(), 70);
    EXPECT_EQ(label->GetLabel().utf8_string(), "Vol: 70% (silencio)");
    EXPECT_TRUE(drawn_as("Vol: 70% (silencio)"));

    engine->clear_calls();
    EXPECT_FALSE(key(WXK_UP, true));
    EXPECT_EQ(engine->calls(), std::vector<std::string>{"set_volume 75"});
    EXPECT_EQ(label->GetLabel().utf8_string(), "Vol: 75% (silencio)");
    EXPECT_TRUE(engine->is_muted());

    engine->clear_calls();
    wxMenu* ver = frame->GetMenuBar()->GetMenu(2);
    const int id = ver->FindItem("Silenciar");
    ASSERT_NE(id, wxNOT_FOUND);
    ver->SendEvent(id);
    EXPECT_EQ(engine->calls(), std::vector<std::string>{"set_mute 0"});
    EXPECT_FALSE(engine->is_muted());
    EXPECT_EQ(label->GetLabel().utf8_string(), "Vol: 75%");
    EXPECT_TRUE(drawn_as("Vol: 75%"));
}

class MediaKeys : public ScriptedFrameFixture {};

// The keyboard's media keys, typed through the X server as a keyboard
// sends them, act as Ctrl+Space, Ctrl+S, N and P.
TEST_F(MediaKeys, ActAsTheTransportShortcuts) {
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) frame->playback().add_to_playlist(std::string("/m/") + name);
    frame->Raise();
    ASSERT_TRUE(run_until([&] { return frame->IsActive() && wxWindow::FindFocus(); }));
    const auto press = [&](const char* keysym) {
        const std::string command = std::string("xdotool key ") + keysym;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        run_until([] { return false; }, 300ms);
        settle();
    };
    press("XF86AudioPlay");
    EXPECT_EQ(engine->location(), "/m/a.mp3");
    EXPECT_TRUE(engine->is_playing());
    press("XF86AudioNext");
    EXPECT_EQ(frame->playback().current_index(), 1);
    press("XF86AudioPrev");
    EXPECT_EQ(frame->playback().current_index(), 0);
    press("XF86AudioPlay");
    EXPECT_EQ(engine->state(), ScriptedEngine::State::paused);
    engine->clear_calls();
    press("XF86AudioStop");
    EXPECT_EQ(engine->calls(), std::vector<std::string>{"stop"});
}

class Drop : public ScriptedFrameFixture {
protected:
    void SetUp() override {
        ScriptedFrameFixture::SetUp();
        // Dropped at where the controls are once the window manager has
        // placed the window and the window has laid itself out.
        frame->Raise();
        ASSERT_TRUE(run_until([&] { return frame->IsActive(); }));
        wxRect last;
        for (int still = 0; still < 3;) {
            run_for(150ms);
            const wxRect now = frame->get_playlist()->GetScreenRect();
            still = now == last ? still + 1 : 0;
            last = now;
        }
    }

    // Drops `data` of `type` at the centre of `where` from another process,
    // keeping the window's event loop running meanwhile; returns what the
    // drop source heard back ("accepted", "refused").
    std::string drop(wxWindow* where, const std::string& type, const std::string& data) {
        const wxPoint at = centre_on_screen(where);
        const std::string command = std::string(ORVANE_XDND_DROP) + " " +
                                    std::to_string(x_window(frame)) + " " + std::to_string(at.x) +
                                    " " + std::to_string(at.y) + " '" + type + "' '" + data + "'";
        auto answer = std::async(std::launch::async, [command] {
            std::string out;
            if (FILE* p = popen(command.c_str(), "r")) {
                char buffer[256];
                while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
                pclose(p);
            }
            return out;
        });
        run_until([&] { return answer.wait_for(0s) == std::future_status::ready; }, 15s);
        run_for(200ms);  // the posted intake
        settle();
        std::string said = answer.get();
        while (!said.empty() && said.back() == '\n') said.pop_back();
        return said;
    }
};

// A file manager's drop of a file, a folder, a list and a web address onto
// the video: one intake in the drop's order (the folder scanned by media
// type, the list read), added after the rows already there; the first row
// of the drop plays.
TEST_F(Drop, FilesFoldersListsAndAddressesJoinInTheirOrder) {
    TempDir dir;
    fs::create_directories(dir.path() / "carpeta con espacio");
    write_file(dir.path() / "carpeta con espacio" / "b.mp3", "");
    write_file(dir.path() / "carpeta con espacio" / "a.wav", "");
    write_file(dir.path() / "carpeta con espacio" / "notas.txt", "");
    write_file(dir.path() / "lista.m3u", "#EXTM3U\nhttp://127.0.0.1:9/radio\n");
    frame->playback().add_to_playlist("/m/ya.mp3");
    const std::string folder = (dir.path() / "carpeta con espacio").string();
    const std::string uris = "file://" + media("tone1.wav") + "\r\nfile://" + dir.str() +
                             "/carpeta%20con%20espacio\r\nfile://" + dir.str() +
                             "/lista.m3u\r\nhttps://127.0.0.1:9/directo\r\n";
    EXPECT_EQ(drop(frame->get_video_panel(), "text/uri-list", uris), "accepted");
    EXPECT_EQ(playlist_rows(*frame->get_playlist()),
              (std::vector<std::string>{"/m/ya.mp3", media("tone1.wav"), folder + "/a.wav",
                                        folder + "/b.mp3", "http://127.0.0.1:9/radio",
                                        "https://127.0.0.1:9/directo"}));
    EXPECT_EQ(frame->playback().current_index(), 1);
    EXPECT_EQ(engine->location(), media("tone1.wav"));
}

// A browser's address dropped as text onto the playlist is a stream row
// that plays; text that is no address, dropped on the control bar, is
// refused and changes nothing.
TEST_F(Drop, TextIsTakenOnlyAsAWebAddress) {
    EXPECT_EQ(drop(frame->get_playlist(), "UTF8_STRING", "http://127.0.0.1:9/emisora"), "accepted");
    EXPECT_EQ(playlist_rows(*frame->get_playlist()),
              std::vector<std::string>{"http://127.0.0.1:9/emisora"});
    EXPECT_EQ(engine->location(), "http://127.0.0.1:9/emisora");

    engine->clear_calls();
    EXPECT_EQ(drop(frame->get_timeslider(), "UTF8_STRING", "hola, mundo"), "refused");
    EXPECT_EQ(frame->get_playlist()->count(), 1);
    EXPECT_EQ(engine->calls(), std::vector<std::string>{});
}

}  // namespace

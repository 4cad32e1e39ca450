// The main window at its default size as the screen shows it: every control
// of the transport bar drawn whole and usable, labels drawn anew after they
// change, the position knob following playback (of a scripted engine: what
// is drawn here is the window's, not the engine's). Read from the screen's
// pixels: a value set on a control says nothing of what is drawn.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#ifdef __linux__
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <wx/button.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#include <wx/mstream.h>
#endif

#include "gui/support/gui_test.h"
#include "gui/support/screen_pixels.h"
#include "gui/support/scripted_engine.h"
#include "player/command_table.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"
#include "radio/gui/public_radio_dialog.h"
#include "radio/gui/radio_dialog.h"
#include "radio/gui/station_name_list.h"
#include "support/test_files.h"

using namespace orvane::test;
namespace fs = std::filesystem;

namespace {


struct Rgb {
    int r, g, b;
};
using PixelTest = std::function<bool(Rgb)>;

// The bounding box and count of the pixels that `is_ink` picks.
struct Ink {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1, count = 0;
    int width() const { return count ? right - left + 1 : 0; }
    int height() const { return count ? bottom - top + 1 : 0; }
};

Ink find_ink(const wxImage& img, const PixelTest& is_ink, int margin = 0) {
    Ink ink;
    for (int y = margin; y < img.GetHeight() - margin; ++y) {
        for (int x = margin; x < img.GetWidth() - margin; ++x) {
            if (!is_ink({img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y)})) continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// Dark text on a light button face.
const PixelTest dark_text = [](Rgb p) { return std::max({p.r, p.g, p.b}) < 110; };
// The white volume text on the dark bar.
const PixelTest white_text = [](Rgb p) { return std::min({p.r, p.g, p.b}) > 160; };
// Anything the bar's own colour (#252525) is not.
const PixelTest not_bar = [](Rgb p) {
    return std::abs(p.r - 0x25) + std::abs(p.g - 0x25) + std::abs(p.b - 0x25) > 60;
};

// The centre of a slider's knob: the columns where the light knob is much
// taller than the thin trough. -1 when no knob is drawn.
int knob_x(const wxImage& img) {
    int first = -1, last = -1;
    for (int x = 0; x < img.GetWidth(); ++x) {
        int light = 0;
        for (int y = 0; y < img.GetHeight(); ++y) {
            if (std::min({img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y)}) > 190) ++light;
        }
        if (light >= 10) {
            if (first < 0) first = x;
            last = x;
        }
    }
    return first < 0 ? -1 : (first + last) / 2;
}

// The number of columns in which a slider draws anything: its trough, the
// filled part and the knob.
int drawn_columns(const wxImage& img) {
    int columns = 0;
    for (int x = 0; x < img.GetWidth(); ++x) {
        for (int y = 0; y < img.GetHeight(); ++y) {
            if (not_bar({img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y)})) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

// Runs the loop until the screen under `w` satisfies `done`; returns whether
// it did. The last picture is left in `img` for the failure message.
bool screen_until(wxWindow* w, wxImage& img, const std::function<bool(const wxImage&)>& done,
                  std::chrono::milliseconds timeout = 5s) {
    return run_until(
        [&] {
            w->Update();
            img = screen_pixels(w);
            return img.IsOk() && done(img);
        },
        timeout);
}

// The label text of a button drawn whole: there is ink, as wide as the text
// (a label cut at the button's edge is narrower), clear of the edges.
::testing::AssertionResult label_drawn_whole(wxWindow* control, const wxString& text) {
    wxImage img;
    const int text_width = control->GetTextExtent(text).x;
    Ink ink;
    const bool ok = screen_until(control, img, [&](const wxImage& shot) {
        ink = find_ink(shot, dark_text, 3);
        return ink.count > 30 && ink.width() >= text_width - 6 && ink.width() <= text_width + 2 &&
               ink.left >= 4 && ink.right <= shot.GetWidth() - 5;
    });
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "\"" << text.utf8_string() << "\" (" << text_width << " px) in a control of "
           << img.GetWidth() << " px: ink " << ink.count << " px from x " << ink.left << " to "
           << ink.right;
}

// GTK treats the first top-level window of a process (the program's only
// one) differently from later ones: faults of the program's window may show
// only there. Runs the current case again in a process of its own and
// checks that it passes there; returns true in the process that did so, and
// false in the process that is to run the case itself.
bool ran_in_own_process() {
#ifdef __linux__
    if (std::getenv("ORVANE_CASE_ALONE")) return false;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    char* argv[] = {exe.data(), filter.data(), nullptr};
    std::vector<std::string> env_text{"ORVANE_CASE_ALONE=1"};
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, env.data()) != 0) {
        ADD_FAILURE() << "cannot start " << exe;
        return true;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the case failed in a process of its own; its output is above";
    return true;
#else
    return false;
#endif
}

// A main window made as the program makes it, optionally playing a file
// from the command line, then shown at its default size.
class DefaultWindow : public ::testing::Test {
protected:
    void open(std::vector<std::string> args = {}) {
        frame = new MediaPlayerFrame(std::move(args), scripted_engine(&engine));
        frame->Show();
        // As the program does: the command line plays once the window is up.
        frame->CallAfter([f = frame.get()] { f->LoadCommandLine(); });
        ASSERT_TRUE(run_until([&] { return frame->IsShownOnScreen(); }));
        ASSERT_EQ(frame->GetSize(), wxSize(1100, 750));
        run_for(300ms);
    }

    void TearDown() override {
        if (frame) {
            frame->get_player().stop();
            frame->Destroy();
            run_until([&] { return !frame; });
        }
    }

    wxWindow* bar() const { return frame->get_timeslider()->GetParent(); }

    std::vector<wxWindow*> buttons() const {
        std::vector<wxWindow*> found;
        for (wxWindow* child : bar()->GetChildren()) {
            if (dynamic_cast<wxButton*>(child) || dynamic_cast<wxToggleButton*>(child)) found.push_back(child);
        }
        return found;
    }

    // Presses the mouse at `from`, moves to `to` and lets go, in screen
    // coordinates, as a user's drag.
    void drag(wxPoint from, wxPoint to) {
        wxUIActionSimulator sim;
        sim.MouseMove(from);
        run_for(50ms);
        sim.MouseDown();
        run_for(50ms);
        for (int step = 1; step <= 5; ++step) {
            sim.MouseMove(from + (to - from) * step / 5);
            run_for(30ms);
        }
        sim.MouseUp();
        run_for(100ms);
    }

    void press(wxWindow* control) {
        const wxRect r = control->GetScreenRect();
        wxUIActionSimulator sim;
        sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        run_for(50ms);
        sim.MouseClick();
    }

    wxWeakRef<MediaPlayerFrame> frame;
    ScriptedEngine* engine = nullptr;
};

// Every control of the bar lies whole inside it, beside the others, no
// smaller than it asks to be; at the default size the volume takes a line
// of its own at the right end, and a wider window puts it back on the
// button row. A window made smaller than its least size stops there, with
// every control still whole, the playlist column at its width and a video
// area left above the bar.
TEST_F(DefaultWindow, EveryControlOfTheBarIsWholeAtTheDefaultSizeWiderAndSmallest) {
    if (ran_in_own_process()) return;
    open();
    const wxSize least = frame->GetMinSize();
    EXPECT_GT(least.x, 800) << "the bar's buttons do not fit in 800 px";
    EXPECT_LT(least.x, 1100);
    EXPECT_LT(least.y, 750);
    struct Case {
        wxSize asked, shown;
        bool one_row;
    };
    for (const Case c : {Case{{1100, 750}, {1100, 750}, false}, Case{{1400, 750}, {1400, 750}, true},
                         Case{{600, 200}, least, false}, Case{{1100, 750}, {1100, 750}, false}}) {
        frame->SetSize(c.asked);
        ASSERT_TRUE(run_until([&] { return frame->GetSize() == c.shown; }, 3s))
            << "asked " << c.asked.x << "x" << c.asked.y << ", got " << frame->GetSize().x << "x"
            << frame->GetSize().y << " (least " << least.x << "x" << least.y << ")";
        run_for(200ms);
        const int width = c.shown.x;
        const wxRect area(wxPoint(0, 0), bar()->GetClientSize());
        std::vector<wxRect> seen;
        for (wxWindow* control : bar()->GetChildren()) {
            const wxRect r = control->GetRect();
            const std::string name = control->GetLabel().utf8_string();
            EXPECT_TRUE(area.Contains(r)) << name << " leaves the bar at width " << width;
            EXPECT_GE(r.width, control->GetEffectiveMinSize().x) << name << " squeezed at width " << width;
            for (const wxRect& other : seen) EXPECT_FALSE(r.Intersects(other)) << name << " overlaps";
            seen.push_back(r);
        }
        const wxRect vol = frame->get_vol_slider()->GetRect();
        const wxRect repeat = frame->get_repeat_btn()->GetRect();
        const bool one_row = vol.y < repeat.GetBottom() && vol.GetBottom() > repeat.y;
        EXPECT_EQ(one_row, c.one_row) << "volume slider at " << vol.x << "," << vol.y;
        // Pushed to the right end either way.
        EXPECT_EQ(vol.GetRight() + 1 + 10, area.width);
        EXPECT_EQ(frame->get_playlist()->GetSize().x, 300) << "at width " << width;
        EXPECT_GE(frame->get_video_panel()->GetSize().y, 150) << "at width " << width;

        wxImage img;
        EXPECT_TRUE(screen_until(frame->get_vol_slider(), img,
                                 [](const wxImage& shot) { return drawn_columns(shot) >= 90; }))
            << "volume trough drawn over " << drawn_columns(img) << " of " << img.GetWidth() << " px";
        for (wxWindow* b : buttons()) EXPECT_TRUE(label_drawn_whole(b, b->GetLabel()));
    }
}

// The repeat button's label is drawn whole after each press, and the bar
// lays itself out again around it.
TEST_F(DefaultWindow, RepeatLabelIsDrawnWholeAfterEachPress) {
    if (ran_in_own_process()) return;
    open();
    wxButton* repeat = frame->get_repeat_btn();
    ASSERT_TRUE(label_drawn_whole(repeat, wxString::FromUTF8("Activar Repetición")));
    for (const bool on : {true, false, true}) {
        press(repeat);
        ASSERT_TRUE(run_until([&] { return frame->playback().repeat() == on; }, 3s)) << "press not taken";
        const char* text = on ? "Desactivar Repetición" : "Activar Repetición";
        EXPECT_EQ(repeat->GetLabel().utf8_string(), text);
        EXPECT_TRUE(label_drawn_whole(repeat, wxString::FromUTF8(text)));
    }
}

// A desktop that scales its text beyond the display's own scale (GTK's
// GDK_DPI_SCALE, as a larger Xft.dpi) draws the labels larger than the
// widths the buttons are given: each button widens to hold its label whole,
// the window's least size grows with them, and both repeat labels fit.
TEST_F(DefaultWindow, ButtonLabelsOfTextScaledByOneAndAHalfAreDrawnWhole) {
    {
        ScopedEnv scaled("GDK_DPI_SCALE", "1.5");
        if (ran_in_own_process()) return;
    }
    frame = new MediaPlayerFrame({}, scripted_engine(&engine));
    frame->Show();
    ASSERT_TRUE(run_until([&] { return frame->IsShownOnScreen(); }));
    run_for(300ms);
    EXPECT_GT(frame->GetSize().x, 1100) << "the labels did not grow with the text";
    const wxRect area(wxPoint(0, 0), bar()->GetClientSize());
    for (wxWindow* b : buttons()) {
        EXPECT_TRUE(area.Contains(b->GetRect())) << b->GetLabel().utf8_string() << " leaves the bar";
        EXPECT_TRUE(label_drawn_whole(b, b->GetLabel()));
    }
    wxButton* repeat = frame->get_repeat_btn();
    press(repeat);
    ASSERT_TRUE(run_until([&] { return frame->playback().repeat(); }, 3s)) << "press not taken";
    EXPECT_TRUE(label_drawn_whole(repeat, wxString::FromUTF8("Desactivar Repetición")));
}

// Dragging the volume knob sets what the trough's place says, and the text
// beside it shows the whole value, "Vol: 100%" included.
TEST_F(DefaultWindow, VolumeSliderDragsAcrossItsTroughAndTheLabelShowsTheWholeValue) {
    if (ran_in_own_process()) return;
    open();
    wxSlider* vol = frame->get_vol_slider();
    wxImage img = screen_pixels(vol);
    const int knob = knob_x(img);
    ASSERT_GE(knob, 0) << "no volume knob drawn";
    const wxRect r = vol->GetScreenRect();
    const int y = r.y + r.height / 2;
    struct Case {
        int to_x;  // in the slider, from its left edge
        int low, high;
    };
    for (const Case c : {Case{r.width + 40, 100, 100}, Case{-40, 0, 0}, Case{r.width / 2, 35, 65},
                         Case{r.width + 40, 100, 100}}) {
        const int from = r.x + knob_x(screen_pixels(vol));
        drag({from, y}, {r.x + c.to_x, y});
        ASSERT_TRUE(run_until([&] { return vol->GetValue() >= c.low && vol->GetValue() <= c.high; }, 3s))
            << "dragged to " << c.to_x << ", value " << vol->GetValue();
        const wxString text = wxString::Format("Vol: %d%%", vol->GetValue());
        EXPECT_EQ(frame->get_vol_label()->GetLabel(), text);
        const int text_width = frame->get_vol_label()->GetTextExtent(text).x;
        const int line = frame->get_vol_label()->GetCharHeight();
        Ink ink;
        EXPECT_TRUE(screen_until(frame->get_vol_label(), img, [&](const wxImage& shot) {
            ink = find_ink(shot, white_text);
            return ink.width() >= text_width - 5 && ink.width() <= text_width + 1 && ink.height() <= line;
        })) << text.utf8_string() << ": ink " << ink.width() << "x" << ink.height() << " for a text of "
            << text_width << " px";
    }
}

// The position knob moves with playback from the first ticks on, in a
// window that started playing its command line before it was shown, as the
// program does.
TEST_F(DefaultWindow, PositionKnobFollowsPlayback) {
    if (ran_in_own_process()) return;
    open({media("video.mp4")});
    wxSlider* slider = frame->get_timeslider();
    const auto expected_x = [&](const wxImage& img, int value) {
        // The knob's centre runs from its radius to the width less it.
        const int radius = 11;
        return radius + (img.GetWidth() - 2 * radius) * value / 1000;
    };
    ASSERT_TRUE(run_until([&] { return engine->is_playing(); }));
    const auto length = engine->length().count();
    std::vector<int> xs;
    wxImage img;
    for (const int at_least : {100, 400}) {
        // Playback reaches that far while the window keeps ticking.
        engine->advance_to(std::chrono::milliseconds(length * at_least / 1000));
        ASSERT_TRUE(run_until([&] { return slider->GetValue() >= at_least; }, 5s))
            << "value " << slider->GetValue();
        int value = 0;
        EXPECT_TRUE(screen_until(slider, img, [&](const wxImage& shot) {
            value = slider->GetValue();
            return std::abs(knob_x(shot) - expected_x(shot, value)) <= 6;
        })) << "knob at " << knob_x(img) << " for value " << value << ", expected "
            << expected_x(img, value);
        xs.push_back(knob_x(img));
    }
    EXPECT_GT(xs[1], xs[0] + 15) << "knob did not move right";
}

// The colour most pixels of a picture have.
Rgb main_colour(const wxImage& img) {
    std::map<long, int> seen;
    for (int y = 0; y < img.GetHeight(); ++y) {
        for (int x = 0; x < img.GetWidth(); ++x) {
            ++seen[(long{img.GetRed(x, y)} << 16) | (img.GetGreen(x, y) << 8) | img.GetBlue(x, y)];
        }
    }
    const auto most = std::max_element(seen.begin(), seen.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most == seen.end()) return {-1, -1, -1};
    return {int(most->first >> 16), int((most->first >> 8) & 0xff), int(most->first & 0xff)};
}

std::string hex(Rgb p) { return wxString::Format("#%02x%02x%02x", p.r, p.g, p.b).utf8_string(); }

// The colour most pixels of a window's client area show where none of its
// children lies: the window's own background as drawn.
std::string background_between_children(wxWindow* w) {
    const wxRect client(w->ClientToScreen(wxPoint(0, 0)), w->GetClientSize());
    const wxImage img = screen_pixels(client);
    if (!img.IsOk()) return "no picture";
    std::vector<wxRect> children;
    for (wxWindow* child : w->GetChildren()) {
        if (child->IsShown()) children.push_back(child->GetRect());
    }
    std::map<long, int> seen;
    for (int y = 0; y < img.GetHeight(); ++y) {
        for (int x = 0; x < img.GetWidth(); ++x) {
            if (std::any_of(children.begin(), children.end(),
                            [&](const wxRect& r) { return r.Contains(x, y); })) {
                continue;
            }
            ++seen[(long{img.GetRed(x, y)} << 16) | (img.GetGreen(x, y) << 8) | img.GetBlue(x, y)];
        }
    }
    const auto most = std::max_element(seen.begin(), seen.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most == seen.end()) return "nothing between the children";
    return hex({int(most->first >> 16), int((most->first >> 8) & 0xff), int(most->first & 0xff)});
}

// Each part of the window in its colour of the dark palette, as drawn: the
// root panel around the caption, the video area, the bar, the playlist with
// its grey text, the orange caption.
TEST_F(DefaultWindow, TheDarkPaletteIsDrawn) {
    if (ran_in_own_process()) return;
    open();
    frame->get_playlist()->add_item("/m/una cancion.mp3");
    wxStaticText* caption = nullptr;
    for (wxWindow* child : frame->get_playlist()->GetParent()->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) caption = text;
    }
    ASSERT_NE(caption, nullptr);
    const struct {
        const char* part;
        wxWindow* window;
        const char* colour;
    } cases[] = {
        {"root panel", caption, "#1a1a1a"},
        {"video area", frame->get_video_panel(), "#000000"},
        {"control bar", bar(), "#252525"},
        {"playlist", frame->get_playlist(), "#121212"},
    };
    for (const auto& c : cases) {
        wxImage img;
        EXPECT_TRUE(screen_until(c.window, img, [&](const wxImage& shot) {
            return hex(main_colour(shot)) == c.colour;
        })) << c.part << " drawn in " << hex(main_colour(img)) << ", not " << c.colour;
    }
    // Text ink: near its colour, counted where it stands out from the
    // background (anti-aliased edges blend into it).
    const auto near = [](int r, int g, int b) {
        return [=](Rgb p) { return std::abs(p.r - r) + std::abs(p.g - g) + std::abs(p.b - b) < 40; };
    };
    wxImage img;
    Ink ink;
    EXPECT_TRUE(screen_until(caption, img, [&](const wxImage& shot) {
        ink = find_ink(shot, near(0xf9, 0x73, 0x16));
        return ink.count > 50;
    })) << "caption: " << ink.count << " orange pixels";
    EXPECT_TRUE(screen_until(frame->get_playlist(), img, [&](const wxImage& shot) {
        ink = find_ink(shot, near(0xcc, 0xcc, 0xcc));
        return ink.count > 30;
    })) << "playlist: " << ink.count << " grey text pixels";
}

#ifdef __WXGTK__
// Where a menu entry stands on the screen while its menu is open; empty
// while it is not shown.
wxRect entry_on_screen(wxMenuItem* item) {
    GtkWidget* row = item->GetMenuItem();
    if (!gtk_widget_get_mapped(row)) return {};
    GtkAllocation a;
    gtk_widget_get_allocation(row, &a);
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(row), &x, &y);
    return {x + a.x, y + a.y, a.width, a.height};
}

// The runs of columns with ink, where runs closer than `gap` columns count
// as one (the blanks between words are narrower).
std::vector<std::pair<int, int>> ink_runs(const wxImage& img, const PixelTest& is_ink, int gap) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < img.GetWidth(); ++x) {
        bool ink = false;
        for (int y = 0; y < img.GetHeight() && !ink; ++y) {
            ink = is_ink({img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y)});
        }
        if (!ink) continue;
        if (!runs.empty() && x - runs.back().second <= gap) {
            runs.back().second = x;
        } else {
            runs.emplace_back(x, x);
        }
    }
    return runs;
}

// Each menu, opened from the keyboard by its mnemonic as a user does, shows
// every entry's label and, beside exactly the entries with a shortcut, the
// shortcut at the row's right end (GTK's accelerator column); Exit shows
// none although GTK has a stock one for it.
TEST_F(DefaultWindow, MenusShowEachLabelWithItsShortcutBeside) {
    if (ran_in_own_process()) return;
    open();
    frame->Raise();
    ASSERT_TRUE(run_until([&] { return frame->IsActive(); }));
    namespace table = orvane::player;
    for (std::size_t m = 0; m < table::MENUS.size(); ++m) {
        const std::string_view title = table::menu_title(table::MENUS[m]);
        const char mnemonic = static_cast<char>(std::tolower(title[title.find('&') + 1]));
        wxMenu* menu = frame->GetMenuBar()->GetMenu(m);
        wxMenuItem* first = menu->GetMenuItems().GetFirst()->GetData();
        wxUIActionSimulator sim;
        ASSERT_TRUE(sim.Char(mnemonic, wxMOD_ALT));
        ASSERT_TRUE(run_until([&] { return !entry_on_screen(first).IsEmpty(); }, 5s))
            << "menu " << title << " did not open";
        run_for(300ms);
        // What the user is to see, entry by entry: the table's rows of this
        // menu in their order.
        std::vector<const table::CommandInfo*> rows;
        for (const table::CommandInfo& info : table::COMMANDS) {
            if (info.menu == table::MENUS[m]) rows.push_back(&info);
        }
        std::size_t next_row = 0;
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (item->IsSeparator()) continue;
            ASSERT_LT(next_row, rows.size());
            const table::CommandInfo& row = *rows[next_row++];
            const std::string label(row.menu_label);
            const bool has_shortcut = row.shortcut.key != 0;
            const wxRect area = entry_on_screen(item);
            const wxImage shot = screen_pixels(area);
            ASSERT_TRUE(shot.IsOk()) << label;
            // The menu's frame may run along the first and last rows' edges.
            const wxImage img = shot.GetSubImage(wxRect(2, 2, area.width - 4, area.height - 4));
            // Ink: whatever stands out from the row's own background,
            // highlighted or not.
            const int middle = img.GetHeight() / 2;
            const Rgb ground{img.GetRed(0, middle), img.GetGreen(0, middle), img.GetBlue(0, middle)};
            const auto runs = ink_runs(img, [&](Rgb p) {
                return std::abs(p.r - ground.r) + std::abs(p.g - ground.g) + std::abs(p.b - ground.b) > 120;
            }, 12);
            const int label_width = frame->GetTextExtent(wxString::FromUTF8(label)).x;
            std::string seen;
            for (const auto& [from, to] : runs) seen += " " + std::to_string(from) + "-" + std::to_string(to);
            ASSERT_EQ(runs.size(), has_shortcut ? 2u : 1u) << label << ": ink at" << seen;
            EXPECT_NEAR(runs[0].second - runs[0].first + 1, label_width, 4) << label << ": ink at" << seen;
            if (has_shortcut) {
                EXPECT_GE(runs[1].second, img.GetWidth() - 20) << label << ": ink at" << seen;
            }
        }
        EXPECT_EQ(next_row, rows.size());
        ASSERT_TRUE(sim.Char(WXK_ESCAPE));
        ASSERT_TRUE(run_until([&] { return entry_on_screen(first).IsEmpty(); }, 5s));
        run_for(200ms);
    }
}
#endif

// Both station dialogs in the dark palette, as drawn: the dialog's own
// background, the list's, and the white of its rows and of the search label.
TEST_F(DefaultWindow, StationDialogsAreDrawnInTheDarkPalette) {
    if (ran_in_own_process()) return;
    TempDir home;
    ScopedEnv env("HOME", home.str());
    fs::create_directories(home.path() / "Orvane Media Player");
    write_file(home.path() / "Orvane Media Player" / "radios.json",
               R"([{"name": "Radio Uno", "url": "http://127.0.0.1:9/uno"}])");
    open();
    const auto check = [&](wxDialog* dialog, wxWindow* list, std::vector<wxWindow*> texts) {
        dialog->Show();
        ASSERT_TRUE(run_until([&] { return dialog->IsShownOnScreen(); }));
        run_for(300ms);
        const std::string title = dialog->GetTitle().utf8_string();
        std::string seen;
        EXPECT_TRUE(run_until([&] {
            dialog->Update();
            seen = background_between_children(dialog);
            return seen == "#1a1a1a";
        })) << title << ": dialog drawn in " << seen;
        wxImage img;
        EXPECT_TRUE(screen_until(list, img, [&](const wxImage& shot) {
            return hex(main_colour(shot)) == "#121212";
        })) << title << ": list drawn in " << hex(main_colour(img));
        for (wxWindow* text : texts) {
            Ink ink;
            EXPECT_TRUE(screen_until(text, img, [&](const wxImage& shot) {
                ink = find_ink(shot, white_text);
                return ink.count > 30;
            })) << title << ": " << ink.count << " white text pixels";
        }
        dialog->Hide();
    };
    {
        RadioDialog dialog(frame.get(), frame->playback());
        check(&dialog, dialog.get_list(), {dialog.get_list()});
    }
    {
        PublicRadioDialog dialog(frame.get(), frame->playback(), {{"Radio Dos", "http://127.0.0.1:9/dos"}});
        wxWindow* label = nullptr;
        for (wxWindow* child : dialog.GetChildren()) {
            if (dynamic_cast<wxStaticText*>(child)) label = child;
        }
        ASSERT_NE(label, nullptr);
        check(&dialog, dialog.get_list(), {dialog.get_list(), label});
    }
}

#ifdef __WXGTK__
// The program's drawing at `size` px, as rsvg-convert draws it.
wxImage svg_rendering(int size) {
    const std::string command = "rsvg-convert -w " + std::to_string(size) + " -h " +
                                std::to_string(size) + " '" ORVANE_ICON_SVG "'";
    std::string png;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) png.append(buf, n);
        pclose(pipe);
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream in(png.data(), png.size());
    return wxImage(in, wxBITMAP_TYPE_PNG);
}

// Mean difference per channel of an ARGB icon and an image, both laid over
// grey.
double icon_difference(const std::vector<unsigned long>& argb, const wxImage& img) {
    if (!img.IsOk() || argb.size() != std::size_t(img.GetWidth() * img.GetHeight())) return 255;
    const auto over_grey = [](int c, int a) { return (c * a + 0x80 * (255 - a)) / 255; };
    double sum = 0;
    for (int y = 0; y < img.GetHeight(); ++y) {
        for (int x = 0; x < img.GetWidth(); ++x) {
            const unsigned long p = argb[std::size_t(y * img.GetWidth() + x)];
            const int a = int(p >> 24 & 0xff);
            const int theirs = img.HasAlpha() ? img.GetAlpha(x, y) : 255;
            sum += std::abs(over_grey(int(p >> 16 & 0xff), a) - over_grey(img.GetRed(x, y), theirs)) +
                   std::abs(over_grey(int(p >> 8 & 0xff), a) - over_grey(img.GetGreen(x, y), theirs)) +
                   std::abs(over_grey(int(p & 0xff), a) - over_grey(img.GetBlue(x, y), theirs));
        }
    }
    return sum / (3.0 * img.GetWidth() * img.GetHeight());
}

// The main window and both station dialogs give the window manager the
// program's own icon, in the sizes from the title bar's to the switcher's,
// each drawn from the program's SVG.
TEST_F(DefaultWindow, EveryWindowHandsTheProgramIconToTheWindowManager) {
    if (ran_in_own_process()) return;
    TempDir home;
    ScopedEnv env("HOME", home.str());
    open();
    const wxImage expected = svg_rendering(32);
    ASSERT_TRUE(expected.IsOk()) << "rsvg-convert drew nothing of " ORVANE_ICON_SVG;
    const auto check = [&](wxTopLevelWindow* window) {
        window->Show();
        ASSERT_TRUE(run_until([&] { return window->IsShownOnScreen(); }));
        const std::string title = window->GetTitle().utf8_string();
        std::map<int, std::vector<unsigned long>> icons;
        ASSERT_TRUE(run_until([&] { return !(icons = window_manager_icons(window)).empty(); }, 5s))
            << title << ": no _NET_WM_ICON";
        std::vector<int> sizes;
        for (const auto& [size, pixels] : icons) sizes.push_back(size);
        EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256})) << title;
        EXPECT_LT(icon_difference(icons[32], expected), 3.0) << title;
    };
    check(frame.get());
    {
        RadioDialog dialog(frame.get(), frame->playback());
        check(&dialog);
    }
    {
        PublicRadioDialog dialog(frame.get(), frame->playback(), {{"Radio Dos", "http://127.0.0.1:9/dos"}});
        check(&dialog);
    }
}
#endif

}  // namespace

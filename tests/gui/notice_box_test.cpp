// The notice box as a user meets it: really shown over the main window,
// judged by what the window manager and the screen show.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <wx/button.h>
#include <wx/display.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "gui/support/main_frame_fixture.h"
#include "online/gui/notice_box.h"
#include "gui/support/screen_pixels.h"

using namespace orvane::test;

namespace {

const wxString caption = wxString::FromUTF8("Notificación Orvane Media Player");

wxDialog* open_notice_box() {
    for (wxWindow* w : wxTopLevelWindows) {
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->GetTitle() == caption && d->IsShownOnScreen()) {
            return d;
        }
    }
    return nullptr;
}

int notice_boxes() {
    int n = 0;
    for (wxWindow* w : wxTopLevelWindows) n += dynamic_cast<wxDialog*>(w) && w->GetLabel() == caption;
    return n;
}

template <class T>
T* child_of(wxWindow* root) {
    for (wxWindow* child : root->GetChildren()) {
        if (auto* t = dynamic_cast<T*>(child)) return t;
    }
    return nullptr;
}

// Pixels that stand out from the area's top-left colour: a label drawn.
int ink(const wxImage& img) {
    int n = 0;
    for (int y = 0; y < img.GetHeight(); ++y) {
        for (int x = 0; x < img.GetWidth(); ++x) {
            n += std::abs(img.GetRed(x, y) - img.GetRed(1, 1)) + std::abs(img.GetGreen(x, y) - img.GetGreen(1, 1)) +
                     std::abs(img.GetBlue(x, y) - img.GetBlue(1, 1)) > 120;
        }
    }
    return n;
}

class NoticeBox : public ScriptedFrameFixture {
protected:
    // Shows `message` as the poller's post does, runs `check` on the box
    // once the window manager has it on the screen, then presses "Aceptar".
    void show(const std::string& message, const std::function<void(wxDialog&)>& check) {
        bool checked = false;
        wxTimer timer;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (checked) return;
            wxDialog* box = open_notice_box();
            if (box) {
                checked = true;
                run_for(300ms);  // mapped, framed and drawn
                check(*box);
                auto* ok = dynamic_cast<wxButton*>(box->FindWindow(wxID_OK));
                ASSERT_NE(ok, nullptr);
                click(ok);
            } else if (std::chrono::steady_clock::now() > deadline) {
                checked = true;
                ADD_FAILURE() << "no notice box came up";
            }
        });
        timer.Start(50);
        const auto started = std::chrono::steady_clock::now();
        orvane::online::gui::show_notice(frame, message);
        timer.Stop();
        EXPECT_TRUE(checked);
        last_shown_for = std::chrono::steady_clock::now() - started;
    }

    std::chrono::steady_clock::duration last_shown_for{};
};

// A two-line notice: the box is wide enough for its whole caption, with its
// text and its "Aceptar" drawn.
TEST_F(NoticeBox, AShortNoticeIsAtLeastAsWideAsItsCaption) {
    show("Mantenimiento el lunes.\nGracias.", [](wxDialog& box) {
        const int caption_width = box.GetTextExtent(caption).GetWidth();
        EXPECT_GE(box.GetSize().GetWidth(), caption_width + 100) << "caption " << caption_width;
        auto* label = child_of<wxStaticText>(&box);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetLabel(), "Mantenimiento el lunes.\nGracias.");
        auto* ok = dynamic_cast<wxButton*>(box.FindWindow(wxID_OK));
        EXPECT_EQ(ok->GetLabel(), "Aceptar");
        EXPECT_GT(ink(screen_pixels(ok)), 40) << "Aceptar not drawn";
        EXPECT_GT(ink(screen_pixels(label)), 100) << "text not drawn";
    });
}

// 60 KB of short lines: the box comes up at once, no taller than the
// screen, the text scrolls inside it and "Aceptar" is on the screen.
TEST_F(NoticeBox, ManyShortLinesScrollInsideABoxThatFitsTheScreen) {
    std::string message;
    for (int i = 0; message.size() < 60000; ++i) message += "Línea " + std::to_string(i) + "\n";
    message += "fin";
    show(message, [&](wxDialog& box) {
        const wxRect screen = wxDisplay(wxDisplay::GetFromWindow(&box)).GetGeometry();
        EXPECT_TRUE(screen.Contains(box.GetScreenRect())) << "box " << box.GetScreenRect().height << " px high";
        auto* ok = dynamic_cast<wxButton*>(box.FindWindow(wxID_OK));
        EXPECT_TRUE(screen.Contains(ok->GetScreenRect()));
        EXPECT_GT(ink(screen_pixels(ok)), 40) << "Aceptar not drawn";
        auto* text = child_of<wxTextCtrl>(&box);
        ASSERT_NE(text, nullptr) << "the long text is not in a scrolling view";
        EXPECT_EQ(text->GetValue().utf8_string(), message);
        EXPECT_GT(ink(screen_pixels(text)), 100) << "text not drawn";
    });
    std::printf("a 60 KB notice of %zu lines was shown and closed in %lld ms\n",
                static_cast<std::size_t>(std::count(message.begin(), message.end(), '\n')),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(last_shown_for).count()));
}

// A changed notice that arrives while the box is open (posted calls run in
// its modal loop) takes the open box's place: one box, the newer text.
TEST_F(NoticeBox, ANewerNoticeReplacesTheOpenOne) {
    show("Aviso uno", [&](wxDialog&) {
        orvane::online::gui::show_notice(frame, "Aviso dos\n\u202Econtrol\x07");
        run_for(200ms);
        EXPECT_EQ(notice_boxes(), 1);
        wxDialog* box = open_notice_box();
        ASSERT_NE(box, nullptr);
        auto* label = child_of<wxStaticText>(box);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetLabel().utf8_string(), "Aviso dos\ncontrol");
    });
    run_for(100ms);
    EXPECT_EQ(open_notice_box(), nullptr);
}

}  // namespace

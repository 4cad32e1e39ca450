// An entry that cannot be played is passed over as at any end, with a sign
// on its row and the engine's reason in one diagnostic line, in a real
// window under Xvfb on the scripted engine; the row is judged by its pixels.
// Real files the real engine refuses are in engine_playback_test.cpp.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "app/diagnostics.h"
#include "gui/support/gui_test.h"
#include "gui/support/main_frame_fixture.h"
#include "gui/support/screen_pixels.h"
#include "gui/support/scripted_engine.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"

namespace {

using namespace orvane::test;

const std::string RADIO = "http://127.0.0.1:9/radio";

class UnplayableEntry : public ScriptedFrameFixture {
protected:
    int opened(const std::string& location) { return engine->count("set_location " + location); }

    // The lines of entries that could not be played.
    std::vector<std::string> lines() const {
        std::vector<std::string> ours;
        for (const auto& line : diagnostics.lines()) {
            if (line.rfind("No se pudo reproducir ", 0) == 0) ours.push_back(line);
        }
        return ours;
    }

    orvane::DiagnosticCapture diagnostics;
};

// A stream that never played is not tried again: it fails, its row is
// marked, the engine's words make one line, and the next entry starts at
// once. Once it plays, the mark goes.
TEST_F(UnplayableEntry, StreamThatNeverPlayedIsMarkedAndPassedOver) {
    ScriptedEngine::Media refused;
    refused.failure = "HTTP 404 error";
    engine->script(RADIO, refused);
    ScriptedEngine::Media silent;
    silent.failure = "";
    engine->script("/m/roto.mp3", silent);
    frame->playback().add_to_playlist(RADIO);
    frame->playback().add_to_playlist("/m/roto.mp3");
    frame->playback().add_to_playlist("/m/tone1.wav");
    frame->playback().play_index(0);
    ASSERT_TRUE(run_until([&] { return frame->playback().current_index() == 2; }));
    settle();
    TalvikPlaylist* list = frame->get_playlist();
    EXPECT_TRUE(list->is_unplayable(0));
    EXPECT_TRUE(list->is_unplayable(1));
    EXPECT_FALSE(list->is_unplayable(2));
    EXPECT_EQ(list->GetItemText(0, 0).utf8_string(), "radio (no se pudo reproducir)");
    EXPECT_EQ(list->GetItemText(2, 0).utf8_string(), "tone1.wav");
    // Without words from the engine there is nothing to say why.
    EXPECT_EQ(lines(),
              std::vector<std::string>{"No se pudo reproducir radio: HTTP 404 error"});
    EXPECT_EQ(opened(RADIO), 1);

    engine->script(RADIO, ScriptedEngine::Media{});
    frame->playback().play_index(0);
    settle();
    EXPECT_FALSE(list->is_unplayable(0));
    EXPECT_EQ(list->GetItemText(0, 0).utf8_string(), "radio");
}

// What a user sees: the failed row's whole text, name and mark, in grey
// ink, the others in the playlist's light grey; a long name is shortened
// so the mark still shows.
TEST_F(UnplayableEntry, FailedRowIsDrawnGreyWithItsMark) {
    const std::string long_name =
        "/m/una grabación con un nombre muy largo que no cabe en la columna.mp3";
    ScriptedEngine::Media broken;
    broken.failure = "cannot open file";
    engine->script("/m/roto.mp3", broken);
    engine->script(long_name, broken);
    frame->playback().add_to_playlist("/m/roto.mp3");
    frame->playback().add_to_playlist(long_name);
    frame->playback().add_to_playlist("/m/tone1.wav");
    frame->playback().play_index(0);
    // The row that plays is the selected one, drawn in the selection's
    // colours; the failed ones are not.
    ASSERT_TRUE(run_until([&] { return frame->playback().current_index() == 2; }));
    settle();

    TalvikPlaylist* list = frame->get_playlist();
    const auto row_image = [&](long row) {
        wxRect r;
        list->GetItemRect(row, r);
        r.width = list->GetColumnWidth(0);
        r.SetPosition(list->ClientToScreen(r.GetPosition()));
        list->Update();
        return screen_pixels(r);
    };
    // Columns holding ink close to `colour`, and how far the ink reaches.
    struct Ink {
        int count = 0, left = -1, right = -1;
    };
    const auto ink = [](const wxImage& img, int level) {
        Ink found;
        for (int x = 0; x < img.GetWidth(); ++x) {
            for (int y = 0; y < img.GetHeight(); ++y) {
                const int r = img.GetRed(x, y), g = img.GetGreen(x, y), b = img.GetBlue(x, y);
                if (std::abs(r - level) + std::abs(g - level) + std::abs(b - level) < 24) {
                    ++found.count;
                    if (found.left < 0) found.left = x;
                    found.right = x;
                }
            }
        }
        return found;
    };
    const int mark_width = list->GetTextExtent(wxString::FromUTF8(" (no se pudo reproducir)")).x;
    for (const long row : {0L, 1L}) {
        const wxString text = list->GetItemText(row, 0);
        const int text_width = list->GetTextExtent(text).x;
        wxImage img;
        Ink grey, light;
        EXPECT_TRUE(run_until(
            [&] {
                img = row_image(row);
                grey = ink(img, 0x70);
                light = ink(img, 0xcc);
                return img.IsOk() && grey.count > 40 && light.count == 0 &&
                       grey.right - grey.left >= text_width - 12;
            },
            5s))
            << "row " << row << " \"" << text.utf8_string() << "\": grey ink " << grey.count
            << " px from " << grey.left << " to " << grey.right << " for a text " << text_width
            << " px wide, light ink " << light.count;
        EXPECT_TRUE(text.EndsWith(wxString::FromUTF8(" (no se pudo reproducir)")))
            << text.utf8_string();
        EXPECT_LE(grey.right, img.GetWidth() - 2) << "the mark runs off the column";
        EXPECT_GT(text_width, mark_width);
    }
    EXPECT_TRUE(list->GetItemText(1, 0).utf8_string().find("\u2026 (no se pudo") != std::string::npos)
        << list->GetItemText(1, 0).utf8_string();
    EXPECT_FALSE(list->is_unplayable(2));
}

}  // namespace

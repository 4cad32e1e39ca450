// The main window: construction, layout, intake and play_index, against the
// scripted engine (video drawn by the real one is in
// engine_playback_test.cpp).
#include <filesystem>
#include <fstream>

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include "app/diagnostics.h"
#include "gui/support/gui_test.h"
#include "gui/support/scripted_engine.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"

using namespace orvane::test;

namespace {

// Every window a test makes goes when the test ends.
struct FrameGuard {
    explicit FrameGuard(MediaPlayerFrame* f) : frame(f) {}
    ~FrameGuard() {
        frame->get_player().stop();
        frame->Destroy();
        run_for(50ms);
    }
    MediaPlayerFrame* operator->() const { return frame; }
    MediaPlayerFrame* frame;
};

TEST(MainWindow, FreshWindowState) {
    FrameGuard f(new MediaPlayerFrame({}, scripted_engine()));
    EXPECT_EQ(f->GetTitle(), "Orvane Media Player");
    EXPECT_EQ(f->GetSize(), wxSize(1100, 750));
    EXPECT_EQ(f->get_playlist()->count(), 0);
    EXPECT_EQ(f->playback().current_index(), -1);
    EXPECT_EQ(f->get_timeslider()->GetValue(), 0);
    EXPECT_EQ(f->get_timeslider()->GetMax(), 1000);
    EXPECT_EQ(f->get_vol_slider()->GetValue(), 70);
    EXPECT_EQ(f->get_vol_label()->GetLabel(), "Vol: 70%");
    EXPECT_FALSE(f->get_shuffle_btn()->GetValue());
    EXPECT_EQ(f->get_repeat_btn()->GetLabel(), wxString::FromUTF8("Activar Repetición"));
    EXPECT_EQ(f->get_playlist()->GetColumnCount(), 2);
    wxListItem col;
    col.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
    ASSERT_TRUE(f->get_playlist()->GetColumn(1, col));
    EXPECT_EQ(col.GetText(), "Ruta");
    EXPECT_EQ(col.GetWidth(), 0);
    EXPECT_TRUE(f->get_playlist()->HasFlag(wxLC_SINGLE_SEL));
}

TEST(MainWindow, LayoutGivesExtraSpaceToTheVideoArea) {
    FrameGuard f(new MediaPlayerFrame({}, scripted_engine()));
    f->Show();
    run_for(200ms);
    wxWindow* bar = f->get_timeslider()->GetParent();
    // Taller: the video area and the list take it all, the control bar
    // keeps its height.
    const wxSize list_before = f->get_playlist()->GetSize();
    const wxSize video_before = f->get_video_panel()->GetSize();
    const wxSize bar_before = bar->GetSize();
    const wxSize client_before = f->GetClientSize();
    f->SetSize(wxSize(1100, 850));
    ASSERT_TRUE(run_until([&] { return f->get_video_panel()->GetSize() != video_before; }, 3s));
    run_for(100ms);
    // The frame's outer size may also settle by a pixel or two in width.
    const wxSize grown = f->GetClientSize() - client_before;
    ASSERT_GT(grown.GetHeight(), 0);
    EXPECT_EQ(f->get_video_panel()->GetSize(), video_before + grown);
    EXPECT_EQ(f->get_playlist()->GetSize(), list_before + wxSize(0, grown.GetHeight()));
    EXPECT_EQ(bar->GetSize(), bar_before + wxSize(grown.GetWidth(), 0));

    // Wider: the video area and the control bar take it all, the playlist
    // column keeps its width. (Where the bar is wide enough for the volume
    // beside the buttons, it also needs one line less.)
    const wxSize video_tall = f->get_video_panel()->GetSize();
    const int bar_width = bar->GetSize().GetWidth();
    const int client_width = f->GetClientSize().GetWidth();
    f->SetSize(wxSize(1300, 850));
    ASSERT_TRUE(run_until([&] { return f->get_video_panel()->GetSize().GetWidth() != video_tall.GetWidth(); }, 3s));
    run_for(100ms);
    const int wider = f->GetClientSize().GetWidth() - client_width;
    ASSERT_GT(wider, 0);
    EXPECT_EQ(f->get_playlist()->GetSize().GetWidth(), list_before.GetWidth());
    EXPECT_EQ(f->get_video_panel()->GetSize().GetWidth(), video_tall.GetWidth() + wider);
    EXPECT_EQ(bar->GetSize().GetWidth(), bar_width + wider);
}

TEST(MainWindow, PlayIndexSetsTitleSelectionAndIndexAndIgnoresOutOfRange) {
    ScriptedEngine* engine = nullptr;
    FrameGuard f(new MediaPlayerFrame({}, scripted_engine(&engine)));
    f->playback().add_to_playlist(media("tone1.wav"));
    f->playback().add_to_playlist(media("long.mp3"));
    f->playback().play_index(1);
    EXPECT_EQ(f->GetTitle(), "Orvane Media Player - long.mp3");
    EXPECT_EQ(f->playback().current_index(), 1);
    EXPECT_EQ(f->get_playlist()->selected_row(), 1);
    for (long bad : {-1L, 2L}) {
        f->playback().play_index(bad);
        EXPECT_EQ(f->GetTitle(), "Orvane Media Player - long.mp3");
        EXPECT_EQ(f->playback().current_index(), 1);
        EXPECT_EQ(f->get_playlist()->selected_row(), 1);
    }
    // The entry was handed to the engine and started, once.
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"set_window", "set_location " + media("long.mp3"),
                                                         "play"}));
}

TEST(MainWindow, PlayManualUrlAppendsOneRowEvenForListsAndEmptyText) {
    FrameGuard f(new MediaPlayerFrame({}, scripted_engine()));
    f->playback().play_address("http://127.0.0.1:9/lista.m3u");
    EXPECT_EQ(f->GetTitle(), "Orvane Media Player - lista.m3u");
    f->playback().play_address("");
    EXPECT_EQ(f->get_playlist()->count(), 2);
    EXPECT_EQ(f->get_playlist()->name(1), "");
    EXPECT_EQ(f->GetTitle(), "Orvane Media Player - ");
    EXPECT_EQ(f->playback().current_index(), 1);
    // A name that is not UTF-8 (a Latin-1 file name) shows the replacement
    // character where its stray byte is, not another word; the location is
    // kept as it was.
    f->playback().play_address("/m/caf\xE9.mp3");
    EXPECT_EQ(f->GetTitle(), wxString::FromUTF8("Orvane Media Player - caf\xEF\xBF\xBD.mp3"));
    EXPECT_EQ(f->get_playlist()->GetItemText(2), wxString::FromUTF8("caf\xEF\xBF\xBD.mp3"));
    EXPECT_EQ(f->get_playlist()->location(2), "/m/caf\xE9.mp3");
}

TEST(MainWindow, CommandLineSkipsMissingPathsAndExpandsFoldersAndLists) {
    TempDir dir;
    const auto folder = dir.path() / "M";
    std::filesystem::create_directories(folder / "Sub");
    for (const char* n : {"b.mp3", "A.mp3", "Sub/c.mp3", "notes.txt"}) std::ofstream(folder / n) << "x";
    std::ofstream(dir.path() / "l.m3u") << "#EXTM3U\nuno.mp3\nhttp://127.0.0.1:9/live\n";
    const std::string a = media("tone1.wav");
    ScriptedEngine* engine = nullptr;
    FrameGuard f(new MediaPlayerFrame({a, dir.str() + "/missing.mp3", folder.string(),
                                       dir.str() + "/l.m3u"},
                                      scripted_engine(&engine)));
    // A folder to walk and a list to read: start-up shows the window first.
    EXPECT_FALSE(f->CommandLineLoadsAtOnce());
    f->LoadCommandLine();
    const std::string m = folder.string();
    EXPECT_EQ(playlist_rows(*f->get_playlist()),
              (std::vector<std::string>{a, m + "/A.mp3", m + "/Sub/c.mp3", m + "/b.mp3",
                                        dir.str() + "/uno.mp3", "http://127.0.0.1:9/live"}));
    EXPECT_EQ(f->playback().current_index(), 0);
    EXPECT_EQ(f->GetTitle(), "Orvane Media Player - tone1.wav");
    EXPECT_EQ(engine->location(), a);
}

// Files and addresses alone load before the window shows, once the engine
// can set the first at once.
TEST(MainWindow, CommandLineOfFilesAndAddressesLoadsAtOnce) {
    FrameGuard files(
        new MediaPlayerFrame({media("tone1.wav"), "http://127.0.0.1:9/live"}, scripted_engine()));
    EXPECT_TRUE(files->CommandLineLoadsAtOnce());
    FrameGuard none(new MediaPlayerFrame({}, scripted_engine()));
    EXPECT_FALSE(none->CommandLineLoadsAtOnce());
}

TEST(MainWindow, UnreadableListWritesTheDiagnosticLine) {
    FrameGuard f(new MediaPlayerFrame({}, scripted_engine()));
    orvane::DiagnosticCapture diagnostics;
    f->playback().add_to_playlist("/nonexistent/folder/x.m3u");
    // The window's background tasks may write lines of their own meanwhile.
    int list_lines = 0;
    for (const std::string& line : diagnostics.lines()) {
        if (line.rfind("Error al leer M3U: ", 0) == 0) {
            ++list_lines;
            EXPECT_EQ(line, "Error al leer M3U: no existe el archivo o la carpeta");
        }
    }
    EXPECT_EQ(list_lines, 1);
    EXPECT_EQ(f->get_playlist()->count(), 0);
}

}  // namespace

// The menu bar as the real window holds it, the commands behind its entries
// with their dialogs, and the shortcuts typed through the X server.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include "gui/support/gui_test.h"
#include "gui/support/main_frame_fixture.h"
#include "player/command_table.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"
#include "radio/gui/radio_dialog.h"

namespace {

using namespace orvane::test;

// Whether a static text under `root` reads `text`.
bool shows_text(wxWindow* root, const wxString& text) {
    for (wxWindow* child : root->GetChildren()) {
        if (auto* t = dynamic_cast<wxStaticText*>(child); t && t->GetLabel() == text) return true;
        if (shows_text(child, text)) return true;
    }
    return false;
}

const char* const MEDIA_WILDCARD =
    "Media files (*.mp4;*.mkv;*.avi;*.mp3;*.wav)|*.mp4;*.mkv;*.avi;*.mp3;*.wav|All files (*.*)|*.*";

struct MenuEntry {
    const char* text;  // as handed to the toolkit: label, tab, accelerator
    const char* help;
    int accel_flags;
    int accel_key;  // 0: no accelerator
};
constexpr MenuEntry SEPARATOR{nullptr, nullptr, 0, 0};

// Chooses a file in an open dialog as a user would, and returns the paths
// the dialog then reports.
wxArrayString pick(wxFileDialog& dialog, const std::string& file) {
    dialog.SetPath(wxString::FromUTF8(file));
    // The native chooser takes the selection once it has read the folder.
    wxArrayString paths;
    EXPECT_TRUE(run_until([&] {
        dialog.GetPaths(paths);
        return !paths.empty();
    }, 5s));
    return paths;
}

class Menus : public ScriptedFrameFixture {
protected:
    wxMenuItem* entry(const std::string& label) {
        for (wxMenu* menu : {frame->GetMenuBar()->GetMenu(0), frame->GetMenuBar()->GetMenu(1),
                             frame->GetMenuBar()->GetMenu(2)}) {
            for (wxMenuItem* item : menu->GetMenuItems()) {
                if (item->GetItemLabelText().utf8_string() == label) return item;
            }
        }
        ADD_FAILURE() << "no menu entry " << label;
        return nullptr;
    }

    // Runs an entry's command as choosing it in the menu does.
    void choose(const std::string& label) {
        wxMenuItem* item = entry(label);
        ASSERT_NE(item, nullptr);
        item->GetMenu()->SendEvent(item->GetId());
    }
};

TEST_F(Menus, BarReadBackFromTheWindow) {
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&Archivo");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Herramientas");
    EXPECT_EQ(bar->GetMenuLabel(2), "&Ver");

    const std::vector<MenuEntry> archivo = {
        {"Abrir Archivo...\tCtrl+O", "Seleccionar un archivo multimedia", wxACCEL_CTRL, 'O'},
        {"Abrir Carpeta...\tCtrl+F", "Seleccionar una carpeta", wxACCEL_CTRL, 'F'},
        {"Abrir URL...\tCtrl+L", "Reproducir desde una URL", wxACCEL_CTRL, 'L'},
        SEPARATOR,
        {"Radios de Internet\tCtrl+R", "Gestionar emisoras de radio", wxACCEL_CTRL, 'R'},
        {"Radios publicadas en Orvane Media Server\tCtrl+Shift+R",
         "Explorar el directorio público de radios", wxACCEL_CTRL | wxACCEL_SHIFT, 'R'},
        SEPARATOR,
        {"Detener reproducción\tCtrl+S", "Detener el audio/video actual", wxACCEL_CTRL, 'S'},
        SEPARATOR,
        {"Buscar actualizaciones...", "Comprobar si hay una nueva versión", 0, 0},
        {"Salir", "Cerrar aplicación", 0, 0},
    };
    const std::vector<MenuEntry> herramientas = {
        {"Asociar archivos (Windows)", "Configurar asociación de archivos", 0, 0},
    };
    const std::vector<MenuEntry> ver = {
        {"Pantalla completa\tF11", "Mostrar el vídeo en toda la pantalla", 0, WXK_F11},
        {"Silenciar\tCtrl+M", "Silenciar o devolver el sonido", wxACCEL_CTRL, 'M'},
    };

    std::vector<int> ids;
    const auto check = [&](wxMenu* menu, const std::vector<MenuEntry>& expected) {
        const auto items = menu->GetMenuItems();
        ASSERT_EQ(items.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const wxMenuItem* item = items[i];
            const MenuEntry& e = expected[i];
            SCOPED_TRACE("entry " + std::to_string(i));
            if (!e.text) {
                EXPECT_TRUE(item->IsSeparator());
                continue;
            }
            ASSERT_FALSE(item->IsSeparator());
            EXPECT_EQ(item->GetItemLabel().utf8_string(), e.text);
            EXPECT_EQ(item->GetHelp().utf8_string(), e.help);
            const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
            if (e.accel_key == 0) {
                EXPECT_EQ(accel, nullptr);
            } else {
                EXPECT_NE(accel, nullptr);
                if (accel) {
                    EXPECT_EQ(accel->GetFlags(), e.accel_flags);
                    EXPECT_EQ(accel->GetKeyCode(), e.accel_key);
                }
            }
            ids.push_back(item->GetId());
        }
    };
    check(bar->GetMenu(0), archivo);
    check(bar->GetMenu(1), herramientas);
    check(bar->GetMenu(2), ver);

    // Only Exit has a standard identifier; the toolkit gave every other
    // entry a fresh one of its own.
    ASSERT_EQ(ids.size(), 11u);
    EXPECT_EQ(ids[7], wxID_EXIT);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i == 7) continue;
        EXPECT_GE(ids[i], wxID_AUTO_LOWEST) << i;
        EXPECT_LE(ids[i], wxID_AUTO_HIGHEST) << i;
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]) << i << " " << j;
    }
}

// The accelerator the toolkit read from each entry's text is the shortcut
// by which the window's key hook runs that entry's own command, so the menu
// never shows keys that do something else.
TEST_F(Menus, EachAcceleratorIsTheShortcutOfItsOwnEntry) {
    namespace table = orvane::player;
    int with_accelerator = 0;
    for (const table::CommandInfo& info : table::COMMANDS) {
        if (info.menu == table::Menu::none) continue;
        wxMenuItem* item = entry(std::string(info.menu_label));
        ASSERT_NE(item, nullptr);
        const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        EXPECT_EQ(accel != nullptr, info.shortcut.key != 0) << info.menu_label;
        if (!accel) continue;
        ++with_accelerator;
        const int flags = accel->GetFlags();
        EXPECT_EQ(flags & ~(wxACCEL_CTRL | wxACCEL_SHIFT), 0) << info.menu_label;
        EXPECT_EQ(table::command_for_key(accel->GetKeyCode(), flags & wxACCEL_CTRL,
                                         flags & wxACCEL_SHIFT),
                  info.command)
            << info.menu_label;
    }
    EXPECT_EQ(with_accelerator, 8);
}

TEST_F(Menus, OpenFileAddsTheChosenFileAndPlaysTheFirstItAdded) {
    TempDir dir;
    const auto empty_list = (dir.path() / "empty.m3u").string();
    std::ofstream(empty_list) << "#EXTM3U\n";

    frame->playback().add_to_playlist(media("tone3.wav"));
    wxTEST_DIALOG(choose("Abrir Archivo..."), Answer<wxFileDialog>([&](wxFileDialog& d) {
                      EXPECT_EQ(d.GetParent(), frame.get());
                      EXPECT_EQ(d.GetMessage(), "Abrir archivo");
                      EXPECT_EQ(d.GetWildcard(), MEDIA_WILDCARD);
                      EXPECT_EQ(d.GetFilterIndex(), 0);
                      EXPECT_TRUE(d.HasFlag(wxFD_OPEN));
                      EXPECT_TRUE(d.HasFlag(wxFD_FILE_MUST_EXIST));
                      EXPECT_TRUE(d.HasFlag(wxFD_MULTIPLE));
                      EXPECT_EQ(pick(d, media("tone2.wav")).size(), 1u);
                      return wxID_OK;
                  }));
    ASSERT_EQ(frame->get_playlist()->count(), 2);
    EXPECT_EQ(frame->get_playlist()->location(1), media("tone2.wav"));
    EXPECT_EQ(frame->playback().current_index(), 1);
    EXPECT_EQ(title(), "Orvane Media Player - tone2.wav");

    // A list that yields nothing starts nothing: what was playing goes on.
    wxTEST_DIALOG(choose("Abrir Archivo..."), Answer<wxFileDialog>([&](wxFileDialog& d) {
                      pick(d, empty_list);
                      return wxID_OK;
                  }));
    EXPECT_EQ(frame->get_playlist()->count(), 2);
    EXPECT_EQ(frame->playback().current_index(), 1);
    EXPECT_EQ(title(), "Orvane Media Player - tone2.wav");

    // Cancel changes nothing.
    wxTEST_DIALOG(choose("Abrir Archivo..."), Answer<wxFileDialog>([&](wxFileDialog& d) {
                      pick(d, media("tone1.wav"));
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(frame->get_playlist()->count(), 2);
    frame->playback().stop();
}

TEST_F(Menus, OpenFolderPlaysItsFirstFileAndAnEmptyOneNothing) {
    TempDir dir;
    std::filesystem::copy_file(media("tone2.wav"), dir.path() / "b.wav");
    std::filesystem::copy_file(media("tone1.wav"), dir.path() / "a.wav");
    std::ofstream(dir.path() / "notes.txt") << "no";
    std::filesystem::create_directory(dir.path() / "empty");
    std::ofstream(dir.path() / "empty" / "notes.txt") << "no";

    const auto open_dir = [&](const std::filesystem::path& path) {
        wxTEST_DIALOG(choose("Abrir Carpeta..."), Answer<wxDirDialog>([&](wxDirDialog& d) {
                          EXPECT_EQ(d.GetParent(), frame.get());
                          EXPECT_EQ(d.GetMessage(), "Seleccionar carpeta");
                          EXPECT_TRUE(d.HasFlag(wxDD_DIR_MUST_EXIST));
                          EXPECT_TRUE(d.HasFlag(wxRESIZE_BORDER));  // part of the default
                          // The native dialog takes its answer only from a
                          // real click; give it the one a click would.
                          d.wxDirDialogBase::SetPath(path.string());
                          return wxID_OK;
                      }));
    };

    frame->playback().add_to_playlist(media("tone3.wav"));
    open_dir(dir.path() / "empty");
    EXPECT_EQ(frame->get_playlist()->count(), 1);
    EXPECT_EQ(frame->playback().current_index(), -1);

    open_dir(dir.path());
    ASSERT_EQ(frame->get_playlist()->count(), 3);
    EXPECT_EQ(frame->get_playlist()->location(1), (dir.path() / "a.wav").string());
    EXPECT_EQ(frame->get_playlist()->location(2), (dir.path() / "b.wav").string());
    EXPECT_EQ(frame->playback().current_index(), 1);
}

TEST_F(Menus, OpenUrlPlaysTheTextAsItWasTyped) {
    const auto open_url = [&](const std::string& text, int answer) {
        wxTEST_DIALOG(choose("Abrir URL..."), Answer<wxTextEntryDialog>([&](wxTextEntryDialog& d) {
                          EXPECT_EQ(d.GetParent(), frame.get());
                          EXPECT_TRUE(shows_text(&d, "Introduce la URL del stream:"));
                          EXPECT_EQ(d.GetTitle(), "Abrir URL");
                          EXPECT_EQ(d.GetValue(), "");
                          d.SetValue(wxString::FromUTF8(text));
                          return answer;
                      }));
    };
    open_url("http://127.0.0.1:9/ignored", wxID_CANCEL);
    EXPECT_EQ(frame->get_playlist()->count(), 0);

    open_url(" http://127.0.0.1:9/live", wxID_OK);
    ASSERT_EQ(frame->get_playlist()->count(), 1);
    EXPECT_EQ(frame->get_playlist()->location(0), " http://127.0.0.1:9/live");
    EXPECT_EQ(frame->playback().current_index(), 0);
    EXPECT_EQ(title(), "Orvane Media Player - live");

    open_url("", wxID_OK);
    ASSERT_EQ(frame->get_playlist()->count(), 2);
    EXPECT_EQ(frame->playback().current_index(), 1);
    EXPECT_EQ(title(), "Orvane Media Player - ");
    frame->playback().stop();
}

TEST_F(Menus, StopAssociateAndExit) {
    frame->playback().add_to_playlist(media("long.mp3"));
    frame->playback().play_index(0);
    ASSERT_EQ(engine->state(), orvane::player::EngineState::playing);
    choose("Detener reproducción");
    EXPECT_EQ(engine->state(), orvane::player::EngineState::stopped);
    EXPECT_EQ(engine->count("stop"), 1);

    wxTEST_DIALOG(choose("Asociar archivos (Windows)"),
                  Answer<wxMessageDialog>([](wxMessageDialog& d) {
                      EXPECT_EQ(d.GetMessage().utf8_string(),
                                "Esta función solo está disponible en Windows.");
                      EXPECT_EQ(d.GetCaption().utf8_string(), "Información");
                      return wxID_OK;
                  }));

    choose("Salir");
    EXPECT_TRUE(run_until([&] { return !frame; }));
}

// Shortcuts typed on the keyboard: the window's key hook runs the command,
// and the menu's accelerator for the same keys must not run it again.
class TypedShortcut : public Menus {
protected:
    void SetUp() override {
        Menus::SetUp();
        frame->Raise();
        frame->get_playlist()->SetFocus();
        ASSERT_TRUE(run_until([&] { return frame->IsActive() && wxWindow::FindFocus(); }));
    }

    // Types Ctrl+`letter` (with `more` modifiers) and lets the loop deliver
    // whatever follows from it.
    void type_ctrl(char letter, int more = 0) {
        wxUIActionSimulator sim;
        ASSERT_TRUE(sim.Char(letter, wxMOD_CONTROL | more));
        run_until([&] { return shown > 0; }, 10s);
        run_for(300ms);
    }

    // Counts each dialog of type T and cancels it; a second one is answered
    // too, so a double run fails the count rather than blocking in a dialog.
    template <class T>
    Answer<T> count() {
        return Answer<T>([this](T&) {
            ++shown;
            return wxID_CANCEL;
        });
    }

    int shown = 0;
};

TEST_F(TypedShortcut, CtrlOOpensTheFileDialogOnce) {
    wxTEST_DIALOG(type_ctrl('o'), count<wxFileDialog>(), count<wxFileDialog>().Optional());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(frame->get_playlist()->count(), 0);
}

TEST_F(TypedShortcut, CtrlFOpensTheFolderDialogOnce) {
    wxTEST_DIALOG(type_ctrl('f'), count<wxDirDialog>(), count<wxDirDialog>().Optional());
    EXPECT_EQ(shown, 1);
}

// Shift counts with R: Ctrl+R opens the personal stations, Ctrl+Shift+R
// asks for the public directory (whose server, closed here, fails).
TEST_F(TypedShortcut, CtrlROpensTheStationsOnce) {
    wxTEST_DIALOG(type_ctrl('r'), count<RadioDialog>(), count<RadioDialog>().Optional());
    EXPECT_EQ(shown, 1);
}

TEST_F(TypedShortcut, CtrlShiftRAsksForTheDirectoryOnce) {
    wxTEST_DIALOG(type_ctrl('r', wxMOD_SHIFT), count<wxMessageDialog>(),
                  count<wxMessageDialog>().Optional());
    EXPECT_EQ(shown, 1);
}

// Exit has no shortcut, although GTK lends its standard entry one.
TEST_F(TypedShortcut, CtrlQLeavesTheWindowOpen) {
    int seen = 0;
    frame->Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent& e) {
        if (e.GetKeyCode() == 'Q' && e.ControlDown()) ++seen;
        e.Skip();
    });
    wxUIActionSimulator sim;
    ASSERT_TRUE(sim.Char('q', wxMOD_CONTROL));
    ASSERT_TRUE(run_until([&] { return seen > 0 || !frame; }, 5s));
    run_for(500ms);
    EXPECT_TRUE(frame);
}

TEST_F(TypedShortcut, CtrlLOpensTheAddressDialogOnce) {
    wxTEST_DIALOG(type_ctrl('l'), count<wxTextEntryDialog>(),
                  count<wxTextEntryDialog>().Optional());
    EXPECT_EQ(shown, 1);
}

}  // namespace

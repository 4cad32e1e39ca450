// Every window, dialog and box of the program, opened for real one after
// the other under the C locale (tests/CMakeLists.txt runs this file so),
// read from its GTK widgets (labels, buttons, entries, headings, tooltips,
// menus, titles) and searched for English words: a word of an English word
// list that Spanish does not have. Only the open-file dialog's wildcard
// text (its English words are the program's own), the program's names and
// the user's own file names may hold one. Pictures of each go to
// ORVANE_SHOT_DIR when it is set.
#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/listctrl.h>
#include <wx/progdlg.h>
#include <wx/textdlg.h>
#include <wx/timer.h>

#include "app/constants.h"
#include "gui/support/gtk_texts.h"
#include "online/gui/notice_box.h"
#include "player/command_table.h"
#include "gui/support/gui_test.h"
#include "gui/support/screen_pixels.h"
#include "gui/support/scripted_engine.h"
#include "online/gui/update_prompts.h"
#include "player/gui/media_player_frame.h"
#include "radio/gui/radio_dialog.h"
#include "support/test_server.h"

using namespace orvane::test;
namespace fs = std::filesystem;

namespace {

std::set<std::string> word_list(const char* path) {
    std::set<std::string> words;
    std::ifstream in(path);
    for (std::string w; std::getline(in, w);) {
        for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        words.insert(w);
    }
    return words;
}

// Texts a user may read in English all the same: the open-file dialog's
// filter names (the program's own words), the program's names.
const char* const allowed[] = {
    "Media files (*.mp4;*.mkv;*.avi;*.mp3;*.wav)",
    "All files (*.*)",
    "Orvane Media Player",
    "Orvane Media Server",
    // The texts the program's design gives its station prompts and lists.
    "URL del Stream",
    "Introduce la URL del stream:",
    "Vol:",
    // Names, not words.
    "Windows",
    "Internet",
};

// Spanish words the Spanish list leaves out (it holds few verb forms).
const char* const more_spanish[] = {"han", "hay", "byte", "bytes"};

class EnglishWords {
public:
    EnglishWords()
        : english_(word_list("/usr/share/dict/american-english")), spanish_(word_list("/usr/share/dict/spanish")) {}

    bool ready() const { return english_.size() > 50000 && spanish_.size() > 50000; }

    // The English words of `text`, once `user_words` (file and folder names
    // on the screen) and the allowed texts are taken out.
    std::vector<std::string> in(std::string text, const std::vector<std::string>& user_words) const {
        for (const char* a : allowed) {
            for (std::size_t at; (at = text.find(a)) != std::string::npos;) text.erase(at, std::string(a).size());
        }
        // Paths and addresses (the user's folders, the toolkit's examples of
        // a server's address) are not words.
        std::string words_only;
        std::size_t i = 0;
        while (i < text.size()) {
            const std::size_t end = std::min(text.find_first_of(" \n\t", i), text.size());
            const std::string token = text.substr(i, end - i);
            if (token.find('/') == std::string::npos && token.find('@') == std::string::npos) words_only += token;
            words_only += ' ';
            i = end + 1;
        }
        text = words_only;
        std::vector<std::string> found;
        std::string word;
        const auto judge = [&] {
            const bool acronym = std::all_of(word.begin(), word.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)); });
            std::string lower = word;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const bool users = std::find(user_words.begin(), user_words.end(), lower) != user_words.end();
            // "Cancel" and "Home" are Spanish words too, by the list; never
            // in a Spanish interface.
            const bool toolkit_english = lower == "cancel" || lower == "home";
            // The list holds few plurals: "radios" is "radio" and an s.
            const bool spanish = spanish_.count(lower) ||
                                 (lower.size() > 3 && lower.back() == 's' && spanish_.count(lower.substr(0, lower.size() - 1))) ||
                                 std::find(std::begin(more_spanish), std::end(more_spanish), lower) != std::end(more_spanish);
            if (word.size() >= 2 && !acronym && !users && english_.count(lower) && (!spanish || toolkit_english)) {
                found.push_back(word);
            }
            word.clear();
        };
        for (const char c : text) {
            // ASCII letters only: a word with an accented letter is not English.
            if (std::isalpha(static_cast<unsigned char>(c)) || (c & 0x80)) {
                word += c;
            } else {
                if (!word.empty() && std::none_of(word.begin(), word.end(), [](char ch) { return ch & 0x80; })) judge();
                word.clear();
            }
        }
        if (!word.empty() && std::none_of(word.begin(), word.end(), [](char ch) { return ch & 0x80; })) judge();
        return found;
    }

private:
    std::set<std::string> english_, spanish_;
};

void save_picture(GtkWidget* window, const std::string& name) {
    const char* dir = std::getenv("ORVANE_SHOT_DIR");
    if (!dir) return;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    GdkRectangle r;
    gdk_window_get_frame_extents(gtk_widget_get_window(window), &r);
    screen_pixels(wxRect(r.x, r.y, r.width, r.height)).SaveFile(wxString(dir) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

wxTopLevelWindow* wx_window_of(GtkWidget* widget) {
    for (wxWindow* w : wxTopLevelWindows) {
        if (w->GetHandle() == widget) return dynamic_cast<wxTopLevelWindow*>(w);
    }
    return nullptr;
}

// Closes what a scan found: a GTK dialog with "Cancelar" as its answer, a
// modal wx dialog with wxID_CANCEL.
void cancel(GtkWidget* window) {
    if (auto* dialog = dynamic_cast<wxDialog*>(wx_window_of(window)); dialog && dialog->IsModal()) {
        dialog->EndModal(wxID_CANCEL);
    } else if (GTK_IS_DIALOG(window)) {
        gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
    }
}

class EveryDialog : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(words.ready()) << "the word lists (wamerican, wspanish) are not installed";
        env.set("HOME", home.str());
        env.set("ORVANE_CA_FILE", test_ca_file());
        fs::create_directories(home.path() / "Orvane Media Player");
        write_file(home.path() / "Orvane Media Player" / "radios.json",
                   "[{\"name\": \"Uno\", \"url\": \"http://127.0.0.1:9/uno\"}]");
        // The user's own names on the screen: the stations, the folders of
        // the test's home and of the working folder (a bookmark in the
        // choosers).
        user_words = {"orvane", "test", "uno", "dos"};
        for (const auto& part : fs::current_path()) {
            std::string name = part.string();
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            user_words.push_back(name);
        }
        frame = new MediaPlayerFrame({}, scripted_engine());
        frame->Show();
        ASSERT_TRUE(run_until([&] { return frame->IsShownOnScreen(); }));
        run_for(300ms);
    }
    void TearDown() override {
        frame->get_player().stop();
        frame->Destroy();
        run_for(50ms);
    }

    // Reads the window `window`, named `name` in the report.
    void read(const std::string& name, GtkWidget* window) {
        run_for(300ms);  // framed and drawn
        save_picture(window, name);
        std::string all;
        for (const std::string& text : widget_texts(window)) all += text + "\n";
        ++windows_read;
        // The headings of wx's own list controls, which are not GTK's.
        std::function<void(wxWindow*)> headings = [&](wxWindow* w) {
            if (auto* list = dynamic_cast<wxListCtrl*>(w); list && list->InReportView()) {
                for (int i = 0; i < list->GetColumnCount(); ++i) {
                    wxListItem column;
                    column.SetMask(wxLIST_MASK_TEXT);
                    if (list->GetColumn(i, column)) all += column.GetText().utf8_string() + "\n";
                }
            }
            for (wxWindow* child : w->GetChildren()) headings(child);
        };
        if (wxTopLevelWindow* top = wx_window_of(window)) headings(top);
        const std::vector<std::string> found = words.in(all, user_words);
        EXPECT_TRUE(found.empty()) << name << " shows English: " << testing::PrintToString(found) << "\nin:\n"
                                   << all;
    }

    // Runs `start`, which shows a window (a modal one runs its loop inside);
    // the first new window on the screen is read, then closed by `close`
    // (by default answered "Cancelar").
    void scan(const std::string& name, const std::function<void()>& start,
              const std::function<void(GtkWidget*)>& close = cancel,
              const std::function<bool(GtkWidget*)>& pass = {}) {
        const std::vector<GtkWidget*> before = mapped_toplevels();
        bool done = false;
        wxTimer timer;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (done) return;
            for (GtkWidget* w : mapped_toplevels()) {
                if (std::find(before.begin(), before.end(), w) != before.end()) continue;
                // A window the toolkit keeps for itself (a tooltip, a menu).
                if (gtk_window_get_window_type(GTK_WINDOW(w)) != GTK_WINDOW_TOPLEVEL) continue;
                // One that comes before the window looked for (its own
                // scan reads it). Asked each time: a window freed may leave
                // its address to the next one.
                if (pass && pass(w)) continue;
                done = true;
                read(name, w);
                close(w);
                return;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                done = true;
                ADD_FAILURE() << name << " did not show";
                for (wxWindow* w : wxTopLevelWindows) {
                    if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) d->EndModal(wxID_CANCEL);
                }
            }
        });
        timer.Start(50);
        start();
        // A window shown without a modal loop: wait for it here.
        run_until([&] { return done; }, 25s);
        timer.Stop();
        run_for(100ms);
    }

    TempDir home;
    ScopedEnv env;
    EnglishWords words;
    std::vector<std::string> user_words;
    MediaPlayerFrame* frame = nullptr;
    int windows_read = 0;
};

TEST_F(EveryDialog, NoneShowsAnEnglishWord) {
    read("ventana_principal", GTK_WIDGET(frame->GetHandle()));

    // The menu commands' dialogs and boxes.
    scan("abrir_archivo", [&] { frame->RunCommand(orvane::player::Command::open_file); });
    scan("abrir_carpeta", [&] { frame->RunCommand(orvane::player::Command::open_dir); });
    scan("abrir_url", [&] { frame->RunCommand(orvane::player::Command::open_url); });
    scan("asociar_archivos", [&] { frame->RunCommand(orvane::player::Command::associate); });

    // The personal station list, its prompts and boxes.
    scan("radios", [&] { frame->stations().open_personal(); });
    {
        RadioDialog dlg(frame, frame->playback());
        dlg.Show();
        run_for(300ms);
        scan("radios_agregar", [&] { dlg.OnAdd(); });
        scan("radios_modificar_sin_seleccion", [&] { dlg.OnModify(); });
        scan("radios_eliminar_sin_seleccion", [&] { dlg.OnDelete(); });
        dlg.get_list()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        scan("radios_modificar", [&] { dlg.OnModify(); });
        scan("radios_confirmar", [&] { dlg.OnDelete(); });
    }
    // The public station directory: loading, failure, empty, the list.
    {
        TestServer server;
        Route stalled;
        stalled.body = "Uno:\nhttp://127.0.0.1:9/uno\n";
        stalled.delay_headers = 60;
        server.set_route("/stalled.txt", stalled);
        Route empty;
        empty.body = "\n";
        server.set_route("/empty.txt", empty);
        Route list;
        list.body = "Uno:\nhttp://127.0.0.1:9/uno\nDos:\nhttp://127.0.0.1:9/dos\n";
        server.set_route("/radios.txt", list);
        scan("cargando_radios", [&] { frame->stations().request(server.url("/stalled.txt")); },
             [](GtkWidget* w) {
                 auto* progress = dynamic_cast<wxGenericProgressDialog*>(wx_window_of(w));
                 ASSERT_NE(progress, nullptr);
                 auto* button = dynamic_cast<wxButton*>(progress->FindWindow(wxID_CANCEL));
                 ASSERT_NE(button, nullptr);
                 click(button);
             });
        run_until([] {
            return std::none_of(wxTopLevelWindows.begin(), wxTopLevelWindows.end(),
                                [](wxWindow* w) { return dynamic_cast<wxGenericProgressDialog*>(w) != nullptr; });
        });
        // The loading dialog, read above, comes first each time.
        const auto loading = [](GtkWidget* w) {
            return dynamic_cast<wxGenericProgressDialog*>(wx_window_of(w)) != nullptr;
        };
        scan("error_radios_publicas", [&] { frame->stations().request("https://127.0.0.1:9/radios.txt"); },
             cancel, loading);
        scan("sin_radios_publicas", [&] { frame->stations().request(server.url("/empty.txt")); }, cancel,
             loading);
        scan("radios_publicas", [&] { frame->stations().request(server.url("/radios.txt")); }, cancel,
             loading);
    }

    // The update check's answers, the offer, the download and its endings.
    const auto post = frame->updates().poster();
    using orvane::online::UpdateCheckResult;
    using orvane::online::UpdateOutcome;
    scan("actualizado", [&] {
        orvane::online::gui::report_update_check({UpdateOutcome::up_to_date, "2.2", {}, {}}, false, post);
    });
    scan("no_verificable", [&] {
        orvane::online::gui::report_update_check({UpdateOutcome::newer_unverifiable, "2.3", {}, {}}, false, post);
    });
    scan("error_comprobar", [&] {
        orvane::online::gui::report_update_check(
            {UpdateOutcome::failed, {}, {}, "no se pudo conectar con el servidor (conexión rechazada)"}, false, post);
    });
    scan("actualizacion_disponible", [&] { frame->updates().PromptUpdate("2.3", "https://127.0.0.1:9/sw/setup_2.3.exe"); });
    std::stop_source stop;
    scan("descargando", [&] { frame->updates().ShowProgressDialog(stop); }, [](GtkWidget*) {});
    scan("error_descarga", [&] {
        frame->updates().OnDownloadFailed("la transferencia se interrumpió (la conexión se cerró cuando faltaban 10 bytes por recibir)");
    });
    scan("error_instalador", [&] { frame->updates().FinalizeInstallation(home.str() + "/setup_2.3.exe", nullptr); });

    // Notices, short and long.
    scan("nota", [&] { orvane::online::gui::show_notice(frame, "Mantenimiento el lunes.\nGracias."); });
    std::string many;
    for (int i = 0; i < 3000; ++i) many += "Línea " + std::to_string(i) + "\n";
    scan("nota_larga", [&] { orvane::online::gui::show_notice(frame, many); });

    EXPECT_EQ(windows_read, 24);
}

}  // namespace

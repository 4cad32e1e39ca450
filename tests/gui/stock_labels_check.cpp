// The buttons of the station prompts and boxes, and the search field's
// hint, as the toolkit draws them: really shown (no test hook in between),
// their labels read from the GTK widgets, their pixels checked for a drawn
// label and saved as PNG files. tests/gui/stock_labels_locales.sh runs this
// under LANG=C and under es_ES.UTF-8 and compares the pictures pixel by
// pixel: the labels must not depend on the user's language.
#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <vector>
#include <functional>
#include <string>

#include <wx/button.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/listctrl.h>
#include <wx/srchctrl.h>
#include <wx/textdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "gui/support/gtk_texts.h"
#include "player/command_table.h"
#include "gui/support/gui_test.h"
#include "gui/support/screen_pixels.h"
#include "gui/support/scripted_engine.h"
#include "player/gui/media_player_frame.h"
#include "radio/gui/public_radio_dialog.h"
#include "radio/gui/radio_dialog.h"
#include "radio/gui/station_name_list.h"

using namespace orvane::test;
namespace fs = std::filesystem;

namespace {

// Pixels that stand out from the area's corner colour: the label's glyphs
// (a blank or a squeezed label leaves next to none).
int ink(const wxImage& img) {
    const int r0 = img.GetRed(img.GetWidth() / 2, 2), g0 = img.GetGreen(img.GetWidth() / 2, 2),
              b0 = img.GetBlue(img.GetWidth() / 2, 2);
    int n = 0;
    for (int y = 0; y < img.GetHeight(); ++y) {
        for (int x = 0; x < img.GetWidth(); ++x) {
            n += std::abs(img.GetRed(x, y) - r0) + std::abs(img.GetGreen(x, y) - g0) +
                     std::abs(img.GetBlue(x, y) - b0) > 120;
        }
    }
    return n;
}

// The area once something is drawn there and two grabs in a row agree:
// a window just mapped is drawn a moment later.
wxImage settled(const std::function<wxRect()>& area, int min_ink) {
    run_for(300ms);
    wxImage last = screen_pixels(area());
    int same_in_a_row = 0;
    run_until(
        [&] {
            run_for(100ms);
            wxImage now = screen_pixels(area());
            const bool same = now.GetWidth() == last.GetWidth() && now.GetHeight() == last.GetHeight() &&
                              std::memcmp(now.GetData(), last.GetData(),
                                          static_cast<std::size_t>(now.GetWidth() * now.GetHeight() * 3)) == 0;
            same_in_a_row = same ? same_in_a_row + 1 : 0;
            last = now;
            return same_in_a_row >= 3 && ink(now) > min_ink;
        },
        10s);
    return last;
}

// Saved for the comparison across languages, when a folder is named.
void save(const wxImage& img, const std::string& name) {
    const char* dir = std::getenv("ORVANE_SHOT_DIR");
    if (!dir) return;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(img.SaveFile(wxString(dir) + "/" + name + ".png", wxBITMAP_TYPE_PNG)) << name;
}

std::string gtk_label(GtkWidget* button) {
    const char* label = gtk_button_get_label(GTK_BUTTON(button));
    return label ? label : "";
}

wxRect screen_rect(GtkWidget* widget) {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    return {x + a.x, y + a.y, a.width, a.height};
}

// Runs `act` once, from the event loop, as soon as `ready` holds; ends
// whatever is still modal after 10 s so that a failure cannot hang the run.
void when(const std::function<bool()>& ready, const std::function<void()>& act, const std::function<void()>& start) {
    bool done = false;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done) return;
        if (ready()) {
            done = true;
            act();
        } else if (std::chrono::steady_clock::now() > deadline) {
            done = true;
            ADD_FAILURE() << "the dialog did not show";
            for (wxWindow* w : wxTopLevelWindows) {
                if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) d->EndModal(wxID_CANCEL);
            }
        }
    });
    timer.Start(50);
    start();
    timer.Stop();
}

// Runs `start`, which shows a native Yes/No message box; checks that its
// buttons read and show "Sí" and "No", saves them as `name`_si and
// `name`_no, and answers No.
void answer_yes_no_box(const std::string& name, const std::function<void()>& start) {
    GtkWidget* box = nullptr;
    when(
        [&] {
            GList* all = gtk_window_list_toplevels();
            for (GList* i = all; i; i = i->next) {
                if (GTK_IS_MESSAGE_DIALOG(i->data) && gtk_widget_get_mapped(GTK_WIDGET(i->data))) {
                    box = GTK_WIDGET(i->data);
                }
            }
            g_list_free(all);
            return box != nullptr;
        },
        [&] {
            const std::pair<int, const char*> buttons[] = {{GTK_RESPONSE_YES, "Sí"}, {GTK_RESPONSE_NO, "No"}};
            for (const auto& [response, label] : buttons) {
                GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), response);
                ASSERT_NE(button, nullptr) << label;
                EXPECT_EQ(gtk_label(button), label);
                const wxImage img = settled([&] { return screen_rect(button); }, 20);
                EXPECT_GT(ink(img), 20) << label << " not drawn";
                save(img, name + (response == GTK_RESPONSE_YES ? "_si" : "_no"));
            }
            GdkRectangle frame_rect;
            gdk_window_get_frame_extents(gtk_widget_get_window(box), &frame_rect);
            save(screen_pixels(wxRect(frame_rect.x, frame_rect.y, frame_rect.width, frame_rect.height)), name + "_whole");
            gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_NO);
        },
        start);
}

// Runs `start`, which shows a text prompt; checks that its buttons read and
// show "Aceptar" and "Cancelar", saves them as `name`_Aceptar and
// `name`_Cancelar, and cancels it.
void cancel_text_prompt(const std::string& name, const std::function<void()>& start) {
    wxTextEntryDialog* prompt = nullptr;
    when(
        [&] {
            for (wxWindow* w : wxTopLevelWindows) {
                if (auto* p = dynamic_cast<wxTextEntryDialog*>(w); p && p->IsShownOnScreen()) prompt = p;
            }
            return prompt != nullptr;
        },
        [&] {
            const std::pair<wxWindowID, const char*> buttons[] = {{wxID_OK, "Aceptar"}, {wxID_CANCEL, "Cancelar"}};
            for (const auto& [id, label] : buttons) {
                auto* button = dynamic_cast<wxButton*>(prompt->FindWindow(id));
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(gtk_label(GTK_WIDGET(button->GetHandle())), label);
                const wxImage img = settled([&] { return button->GetScreenRect(); }, 40);
                EXPECT_GT(ink(img), 40) << label << " not drawn";
                save(img, name + "_" + label);
            }
            save(screen_pixels(prompt->GetScreenRect()), name + "_whole");
            prompt->EndModal(wxID_CANCEL);
        },
        start);
}

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& t : texts) out += "[" + t + "] ";
    return out;
}

// Runs `start`, which shows a GTK file or folder chooser for real; checks
// that its buttons and places read in Spanish (and none in English), saves
// pictures of them as `name`_..., hands the chooser to `answer`, which
// gives the response to close it with.
void use_chooser(const std::string& name, const std::function<void()>& start,
                 const std::function<int(GtkFileChooser*)>& answer) {
    GtkWidget* chooser = nullptr;
    when(
        [&] {
            for (GtkWidget* w : mapped_toplevels()) {
                if (GTK_IS_FILE_CHOOSER_DIALOG(w)) chooser = w;
            }
            return chooser != nullptr;
        },
        [&] {
            run_for(500ms);  // the places and the folder's rows come in
            const std::vector<std::string> texts = widget_texts(chooser);
            for (const char* spanish : {"Cancelar", "Carpeta personal", "Recientes", "Nombre"}) {
                EXPECT_TRUE(contains(texts, spanish)) << spanish << " not in " << joined(texts);
            }
            for (const char* english : {"Cancel", "Open", "Home", "Recent", "Name", "Size", "Modified",
                                        "Select", "Other Locations"}) {
                EXPECT_FALSE(contains(texts, english)) << english << " in " << joined(texts);
            }
            for (const char* shown : {"Cancelar", "Carpeta personal"}) {
                GtkWidget* widget = widget_showing(chooser, shown);
                ASSERT_NE(widget, nullptr) << shown;
                const wxImage img = settled([&] { return gtk_screen_rect(widget); }, 20);
                EXPECT_GT(ink(img), 20) << shown << " not drawn";
                save(img, name + "_" + (std::string(shown) == "Cancelar" ? "cancelar" : "carpeta_personal"));
            }
            GdkRectangle frame_rect;
            gdk_window_get_frame_extents(gtk_widget_get_window(chooser), &frame_rect);
            save(screen_pixels(wxRect(frame_rect.x, frame_rect.y, frame_rect.width, frame_rect.height)),
                 name + "_whole");
            gtk_dialog_response(GTK_DIALOG(chooser), answer(GTK_FILE_CHOOSER(chooser)));
        },
        start);
}

std::string current_folder(GtkFileChooser* chooser) {
    gchar* folder = gtk_file_chooser_get_current_folder(chooser);
    std::string out = folder ? folder : "";
    g_free(folder);
    return out;
}

class StockLabels : public testing::Test {
protected:
    void SetUp() override {
        env.set("HOME", home.str());
        fs::create_directories(home.path() / "Orvane Media Player");
        write_file(home.path() / "Orvane Media Player" / "radios.json",
                   "[{\"name\": \"Uno\", \"url\": \"http://127.0.0.1:9/uno\"}]");
        // The main window stays hidden, so that it never covers a dialog, and
        // the pointer in a corner lights up no button.
        frame = new MediaPlayerFrame({}, scripted_engine());
        wxUIActionSimulator().MouseMove(1, 1);
    }
    void TearDown() override {
        frame->get_player().stop();
        frame->Destroy();
        run_for(50ms);
    }

    TempDir home;
    ScopedEnv env;
    MediaPlayerFrame* frame = nullptr;
};

// A run that claims Spanish has the locale at hand, as a Spanish user's
// system does, so that the comparison across languages means something.
TEST_F(StockLabels, RunsInTheLanguageOfItsEnvironment) {
    const char* lang = std::getenv("LC_ALL");
    if (!lang || std::string(lang) == "C") return;
    const char* dir = std::getenv("LOCPATH");
    ASSERT_NE(dir, nullptr);
    EXPECT_TRUE(fs::exists(fs::path(dir) / lang / "LC_MESSAGES")) << lang << " is not installed for the run";
}


TEST_F(StockLabels, StationPromptHasAceptarAndCancelar) {
    RadioDialog dlg(frame, frame->playback());
    dlg.Show();
    run_for(200ms);
    cancel_text_prompt("prompt", [&] { dlg.OnAdd(); });
}

TEST_F(StockLabels, AddressPromptHasAceptarAndCancelar) {
    cancel_text_prompt("url_prompt", [&] { frame->RunCommand(orvane::player::Command::open_url); });
}

TEST_F(StockLabels, DeleteConfirmationHasSiAndNo) {
    RadioDialog dlg(frame, frame->playback());
    dlg.Show();
    dlg.get_list()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    run_for(200ms);
    answer_yes_no_box("confirm", [&] { dlg.OnDelete(); });
    EXPECT_EQ(dlg.get_list()->GetItemCount(), 1) << "answered No";
}

TEST_F(StockLabels, SearchFieldHintIsBuscar) {
    PublicRadioDialog dlg(frame, frame->playback(), {{"Uno", "http://127.0.0.1:9/uno"}});
    dlg.Show();
    dlg.get_list()->SetFocus();  // no caret in the field
    run_for(400ms);
    wxSearchCtrl* search = dlg.get_search_ctrl();
    GtkWidget* entry = GTK_WIDGET(search->GetHandle());
    ASSERT_TRUE(GTK_IS_ENTRY(entry));
    const char* hint = gtk_entry_get_placeholder_text(GTK_ENTRY(entry));
    EXPECT_STREQ(hint, "Buscar");

    // Only the hint's text: the field without its icons at either end, where
    // the window manager has put it by now.
    ASSERT_TRUE(run_until([&] { return dlg.IsShownOnScreen(); }));
    const wxImage with_hint = settled(
        [&] {
            const wxRect field = search->GetScreenRect();
            const int icon = field.height;
            return wxRect(field.x + icon, field.y, field.width - 2 * icon, field.height);
        },
        20);
    EXPECT_GT(ink(with_hint), 20) << "no hint drawn";
    save(with_hint, "search_hint");
    save(screen_pixels(dlg.GetScreenRect()), "search_whole");
}

// The file chooser in Spanish whatever the locale, opening in the user's
// home (the working folder is the program's own).
TEST_F(StockLabels, FileChooserSpeaksSpanishAndOpensAtHome) {
    use_chooser("file_chooser", [&] { frame->RunCommand(orvane::player::Command::open_file); }, [&](GtkFileChooser* chooser) {
        EXPECT_EQ(current_folder(chooser), fs::canonical(home.path()).string());
        const std::vector<std::string> texts = widget_texts(GTK_WIDGET(chooser));
        EXPECT_TRUE(contains(texts, "Abrir")) << joined(texts);
        return GTK_RESPONSE_CANCEL;
    });
}

// The folder chooser likewise; the next one opens at the folder chosen.
TEST_F(StockLabels, FolderChooserSpeaksSpanishAndOpensAtTheFolderLastChosen) {
    const fs::path music = fs::canonical(home.path()) / "Música";
    fs::create_directories(music / "Discos");
    use_chooser("folder_chooser", [&] { frame->RunCommand(orvane::player::Command::open_dir); }, [&](GtkFileChooser* chooser) {
        EXPECT_EQ(current_folder(chooser), fs::canonical(home.path()).string());
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(chooser)), "Seleccionar carpeta");
        EXPECT_TRUE(gtk_file_chooser_set_current_folder(chooser, music.c_str()));
        run_for(300ms);
        return GTK_RESPONSE_ACCEPT;
    });
    use_chooser("folder_chooser_again", [&] { frame->RunCommand(orvane::player::Command::open_dir); }, [&](GtkFileChooser* chooser) {
        EXPECT_EQ(current_folder(chooser), music.string());
        return GTK_RESPONSE_CANCEL;
    });
}

TEST_F(StockLabels, UpdatePromptHasSiAndNo) {
    answer_yes_no_box("update_prompt",
                      [&] { frame->updates().PromptUpdate("2.3", "https://127.0.0.1:9/sw/setup_2.3.exe"); });
}

}  // namespace

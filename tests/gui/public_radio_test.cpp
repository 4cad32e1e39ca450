// The public station directory with real windows against a real HTTPS
// server: the progress dialog, the two boxes, and the directory's search and
// start (through a scripted engine, whose calls show what was played).
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <wx/listctrl.h>
#include <wx/progdlg.h>
#include <wx/srchctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "gui/support/gui_test.h"
#include "gui/support/scripted_engine.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"
#include "radio/gui/public_radio_dialog.h"
#include "radio/gui/station_name_list.h"
#include "support/test_server.h"

using namespace orvane::test;

namespace {

// The literals here are UTF-8 bytes. Building a wxString from them directly would decode them by
// the current locale, so accented text could compare unequal.
wxString u8(const std::string& text) { return wxString::FromUTF8(text); }

// Walks wx's list of top-level windows and gives back the first progress dialog, or null when
// there is none. The caller only looks at the dialog and does not own it.
wxGenericProgressDialog* find_progress() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* progress = dynamic_cast<wxGenericProgressDialog*>(window)) return progress;
    }
    return nullptr;
}

// A window that has been told to destroy itself stays in this list until it is really deleted, so
// a closed directory can still count as existing for a moment.
bool directory_exists() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (dynamic_cast<PublicRadioDialog*>(window)) return true;
    }
    return false;
}

// A message box, handed to `check` and answered with OK.
Answer<wxMessageDialog> expect_box(std::function<void(wxMessageDialog*)> check) {
    // The check is moved into the closure because the answer is used after this function has
    // returned. What the check itself captures by reference must live until the wxTEST_DIALOG
    // around it is done.
    return Answer<wxMessageDialog>([check = std::move(check)](wxMessageDialog& box) {
        check(&box);
        return wxID_OK;
    });
}

// The directory dialog, handed to `use` in place of its modal loop.
Answer<PublicRadioDialog> expect_directory(std::function<void(PublicRadioDialog*)> use) {
    return Answer<PublicRadioDialog>([use = std::move(use)](PublicRadioDialog& dlg) {
        use(&dlg);
        // This value becomes the result of ShowModal(), whatever `use` did with the dialog before.
        return wxID_CANCEL;
    });
}

// Column 0 of each row, top to bottom, as UTF-8 so that it compares with the literals. An empty
// list gives an empty vector.
std::vector<std::string> rows(const wxListCtrl* list) {
    std::vector<std::string> out;
    for (long i = 0; i < list->GetItemCount(); ++i) out.push_back(list->GetItemText(i).utf8_string());
    return out;
}

class PublicRadioTest : public testing::Test {
protected:
    // The environment is set before the frame is built, so whatever is read from it from then on
    // points at the test server and its certificate. The engine pointer is filled in through its
    // address and is only borrowed by the tests.
    void SetUp() override {
        env.set("ORVANE_SERVER_BASE", server.base());
        env.set("ORVANE_CA_FILE", test_ca_file());
        frame = new MediaPlayerFrame({}, scripted_engine(&engine));
        frame->Show();
    }
    void TearDown() override {
        frame->get_player().stop();
        frame->Destroy();
        // Destroy() on a top-level window only schedules the deletion. Running the loop here lets
        // it happen while the server and the environment, which are members, still exist.
        run_for(50ms);
    }

    // Sets what the server answers for the public list. Call it before request(), since the fetch
    // begins there.
    void serve(const std::string& body, int status = 200) {
        Route route;
        route.status = status;
        route.body = body;
        server.set_route("/radios.txt", route);
    }

    // Makes the request and runs the event loop until a box or the
    // directory has been shown; checks the progress dialog on the way.
    void request(bool& shown) {
        // The progress dialog has to be up as soon as this call returns, before the event loop
        // runs again; the checks below rely on that.
        frame->stations().open_public();
        const wxGenericProgressDialog* progress = find_progress();
        // A fatal assertion leaves only this function, not the test that called it, so `shown`
        // then stays false.
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->GetTitle(), u8("Cargando radios públicas"));
        EXPECT_EQ(progress->GetMessage(), u8("Por favor, espere mientras se sincroniza con el servidor..."));
        EXPECT_EQ(progress->GetParent(), frame);
        EXPECT_FALSE(frame->IsEnabled()) << "the progress dialog holds off other input";
        // `shown` is a reference because the answer to the box or directory sets it while this
        // loop is running.
        EXPECT_TRUE(run_until([&] { return shown; }, 30s));
        EXPECT_EQ(find_progress(), nullptr);
        const auto paths = server.requests();
        // Exactly one: neither a retry nor a second fetch may hide behind a correct result.
        EXPECT_EQ(std::count(paths.begin(), paths.end(), "/radios.txt"), 1);
    }

    // What a box or the directory sees when it opens: the progress dialog is
    // gone, and so is its hold on the main window.
    void expect_progress_gone() const {
        EXPECT_EQ(find_progress(), nullptr);
        EXPECT_TRUE(frame->IsEnabled());
    }

    TestServer server;
    ScopedEnv env;
    // Not in a smart pointer: wx deletes the frame after Destroy() in TearDown.
    MediaPlayerFrame* frame = nullptr;
    ScriptedEngine* engine = nullptr;
};

TEST_F(PublicRadioTest, AFailedFetchShowsTheErrorBoxAfterTheProgressDialogIsGone) {
    serve("página de error", 503);
    bool shown = false;
    // request() runs the event loop inside the macro, so the box opens there and is answered by
    // the expectation instead of a user.
    wxTEST_DIALOG(request(shown), expect_box([&](wxMessageDialog* box) {
                      expect_progress_gone();
                      const std::string message = box->GetMessage().utf8_string();
                      // rfind with position 0 can match only at the start, so this tests for a
                      // prefix. The rest of the message is free except that it must name the
                      // status, 503.
                      EXPECT_EQ(message.rfind("Error al cargar radios públicas: ", 0), 0u) << message;
                      EXPECT_NE(message.find("503"), std::string::npos) << message;
                      EXPECT_EQ(box->GetCaption(), "Error");
                      // Set last, once the box has been examined; it ends the wait in request().
                      shown = true;
                  }));
    EXPECT_FALSE(directory_exists());
}

// The shortcut delivered again while the list loads starts no second fetch
// and no second progress dialog; once the first is answered, a new request
// works again.
TEST_F(PublicRadioTest, ARequestWhileTheListLoadsStartsNoOther) {
    serve("página de error", 503);
    // A counter instead of a flag, because the test has to tell the first box from the second.
    int boxes = 0;
    // Builds a fresh expectation per call, as two boxes are expected. Each adds one to the same
    // counter.
    const auto count_box = [&] { return expect_box([&](wxMessageDialog*) { ++boxes; }); };
    wxTEST_DIALOG(
        {
            frame->stations().open_public();
            frame->stations().open_public();
            int progress_dialogs = 0;
            for (wxWindow* window : wxTopLevelWindows) {
                // The comparison gives 0 or 1, so the sum is the number of progress dialogs.
                progress_dialogs += dynamic_cast<wxGenericProgressDialog*>(window) != nullptr;
            }
            EXPECT_EQ(progress_dialogs, 1);
            EXPECT_TRUE(run_until([&] { return boxes == 1; }, 30s));
            run_for(300ms);
            frame->stations().open_public();
            EXPECT_TRUE(run_until([&] { return boxes == 2; }, 30s));
        },
        count_box(), count_box());
    const auto paths = server.requests();
    // Three calls to open_public() but two fetches: the one made during loading never reached the
    // server.
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/radios.txt"), 2);
}

TEST_F(PublicRadioTest, AListWithoutStationsShowsTheNoStationBox) {
    // Lines ended by CR alone make one line, so no pair.
    serve("Uno:\rhttp://127.0.0.1:9/uno\rDos:\rhttp://127.0.0.1:9/dos\r");
    bool shown = false;
    // The fetch itself succeeds with status 200, so an empty result is reported as information and
    // not under the "Error" caption.
    wxTEST_DIALOG(request(shown), expect_box([&](wxMessageDialog* box) {
                      expect_progress_gone();
                      EXPECT_EQ(box->GetMessage(), u8("No se encontraron radios públicas en el servidor."));
                      EXPECT_EQ(box->GetCaption(), u8("Información"));
                      shown = true;
                  }));
    EXPECT_FALSE(directory_exists());
}

TEST_F(PublicRadioTest, TheDirectoryFiltersAndStartsTheStationOfTheFilteredRow) {
    // The body mixes CRLF and LF line ends, a blank line between pairs, a name ending in two
    // colons and an rtsp address.
    serve("Rock FM:\r\nhttp://127.0.0.1:9/rock\r\n"
          "Jazz Nocturno:\nhttp://127.0.0.1:9/jazz\n"
          "\n"
          "Clásica ROCK::\nhttps://127.0.0.1:9/clasica\n"
          "Mal:\nrtsp://127.0.0.1:9/mal\n"
          "Noticias:\nhttp://127.0.0.1:9/noticias\n");
    // Also the index the next added entry will get: with 0 entries before, the station lands at
    // index 0.
    const long before = frame->get_playlist()->count();
    bool shown = false;
    wxTEST_DIALOG(request(shown), expect_directory([&](PublicRadioDialog* dlg) {
                      shown = true;
                      expect_progress_gone();
                      EXPECT_EQ(dlg->GetParent(), frame);
                      EXPECT_EQ(dlg->GetTitle(), "Radios publicadas en Orvane Media Server");
                      EXPECT_EQ(dlg->GetSize(), wxSize(500, 500));
                      EXPECT_EQ(dlg->GetBackgroundColour(), wxColour("#1a1a1a"));
                      StationNameList* list = dlg->get_list();
                      wxSearchCtrl* search = dlg->get_search_ctrl();
                      EXPECT_EQ(list->GetBackgroundColour(), wxColour("#121212"));
                      EXPECT_EQ(list->GetForegroundColour(), wxColour("#ffffff"));
                      EXPECT_TRUE(list->HasFlag(wxLC_REPORT) && list->HasFlag(wxLC_SINGLE_SEL));
                      wxListItem column;
                      // GetColumn fills in only the fields named in the mask, so text and width
                      // must be asked for first.
                      column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
                      ASSERT_TRUE(list->GetColumn(0, column));
                      EXPECT_EQ(column.GetText(), "Nombre Emisora");
                      EXPECT_EQ(column.GetWidth(), 460);
                      EXPECT_EQ(list->GetColumnCount(), 1);
                      EXPECT_EQ(search->GetValue(), "");

                      // File order is kept. "Clásica ROCK::" loses both colons, and "Mal" is left
                      // out with its rtsp address.
                      const std::vector<std::string> all = {"Rock FM", "Jazz Nocturno", "Clásica ROCK",
                                                            "Noticias"};
                      EXPECT_EQ(rows(list), all);

                      // Typed text filters at once, regardless of case; no row
                      // stays selected.
                      list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                      search->SetValue("rOCK");
                      EXPECT_TRUE(search->IsCancelButtonVisible());
                      EXPECT_EQ(rows(list), (std::vector<std::string>{"Rock FM", "Clásica ROCK"}));
                      EXPECT_EQ(list->GetSelectedItemCount(), 0);
                      // A lone space is searched for as it is, not trimmed: it finds the three
                      // names that contain one and drops "Noticias".
                      search->SetValue(" ");
                      EXPECT_EQ(rows(list), (std::vector<std::string>{"Rock FM", "Jazz Nocturno", "Clásica ROCK"}));
                      // Every address contains "http" but no name does, so an empty list shows
                      // that only names are searched.
                      search->SetValue("http");
                      EXPECT_EQ(rows(list), std::vector<std::string>{});

                      // The cancel button empties the field and shows everything.
                      wxCommandEvent cancel(wxEVT_SEARCHCTRL_CANCEL_BTN, search->GetId());
                      cancel.SetEventObject(search);
                      // ProcessEvent runs the handlers before it returns, so the result can be
                      // checked without running the event loop.
                      search->GetEventHandler()->ProcessEvent(cancel);
                      EXPECT_EQ(search->GetValue(), "");
                      EXPECT_EQ(rows(list), all);

                      // Starting the second row of the filtered list plays that
                      // row's station; a row outside the list does nothing.
                      search->SetValue(u8("ROCK"));
                      const auto activate = [&](long row) {
                          wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
                          event.SetEventObject(list);
                          event.SetIndex(row);
                          list->GetEventHandler()->ProcessEvent(event);
                      };
                      engine->clear_calls();
                      // Row 2 exists in the full list but is one past the end of the filtered one.
                      activate(2);
                      activate(-1);
                      EXPECT_EQ(frame->get_playlist()->count(), before);
                      EXPECT_EQ(engine->calls(), std::vector<std::string>{});
                      activate(1);
                      // Fatal on failure, because the next lines read the entry at index `before`.
                      ASSERT_EQ(frame->get_playlist()->count(), before + 1);
                      EXPECT_EQ(frame->get_playlist()->location(before), "https://127.0.0.1:9/clasica");
                      EXPECT_EQ(frame->playback().current_index(), before);
                      EXPECT_EQ(engine->calls(), (std::vector<std::string>{
                                                     "set_location https://127.0.0.1:9/clasica", "play"}));
                      EXPECT_FALSE(dlg->IsShown());
                  }));
    // Had the directory never opened, none of the checks above would have run.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(run_until([] { return !directory_exists(); }, 2s)) << "the directory is destroyed";
}

// A directory at another resource of the server loads and shows the same
// way, and leaves the public one alone.
TEST_F(PublicRadioTest, ADirectoryFromAnotherResourceIsShownTheSameWay) {
    Route other;
    other.body = "Otra:\nhttp://127.0.0.1:9/otra\n";
    server.set_route("/otras-radios.txt", other);
    std::vector<std::string> shown_rows;
    wxTEST_DIALOG(
        {
            frame->stations().request(server.url("/otras-radios.txt"));
            EXPECT_NE(find_progress(), nullptr);
            EXPECT_TRUE(run_until([&] { return !shown_rows.empty(); }, 30s));
        },
        expect_directory([&](PublicRadioDialog* dlg) {
            expect_progress_gone();
            shown_rows = rows(dlg->get_list());
        }));
    EXPECT_EQ(shown_rows, std::vector<std::string>{"Otra"});
    const auto paths = server.requests();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/otras-radios.txt"), 1);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/radios.txt"), 0);
}

// The keyboard alone in the directory: the first Down selects the one
// station the list shows, Space starts it and the dialog closes; Esc
// closes it without starting anything.
TEST_F(PublicRadioTest, KeyboardAloneSelectsStartsAndCloses) {
    // Runs one dialog through its real modal loop and returns its result. ShowModal() blocks, so
    // the keys have to be sent from a timer that fires inside that loop.
    const auto run = [&](const std::function<void(PublicRadioDialog&)>& act) {
        PublicRadioDialog dialog(frame, frame->playback(), {orvane::radio::Station{"Uno", "http://127.0.0.1:9/uno"}});
        bool acted = false;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (acted || !dialog.IsShownOnScreen()) return;
            // Set before the event loop runs again below, so that `act` is carried out once only.
            acted = true;
            dialog.get_list()->SetFocus();
            run_for(200ms);
            act(dialog);
        });
        timer.Start(50);
        wxTimer limit;
        // Ends a dialog that ignored its keys after 10 seconds. wxID_ABORT marks that case, which
        // is why the callers check for any other result.
        limit.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { dialog.EndModal(wxID_ABORT); });
        limit.StartOnce(10000);
        return dialog.ShowModal();
    };
    engine->clear_calls();
    EXPECT_NE(run([](PublicRadioDialog&) { wxUIActionSimulator().Char(WXK_ESCAPE); }), wxID_ABORT)
        << "Esc left the dialog open";
    EXPECT_EQ(engine->calls(), std::vector<std::string>{});

    long selected = 0;
    EXPECT_NE(run([&](PublicRadioDialog& dialog) {
                  wxUIActionSimulator().Char(WXK_DOWN);
                  // Simulated keys arrive through the event queue. Space must wait until Down has
                  // taken effect, or it would find no station selected.
                  run_until([&] { return dialog.get_list()->GetSelectedItemCount() == 1; }, 2s);
                  // Copied out because the dialog is gone by the time the test checks it.
                  selected = dialog.get_list()->GetSelectedItemCount();
                  wxUIActionSimulator().Char(WXK_SPACE);
              }),
              wxID_ABORT)
        << "starting the station left the dialog open";
    EXPECT_EQ(selected, 1);
    // The calls were not cleared after the Esc run, so this exact list again shows that Esc
    // started nothing.
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"set_location http://127.0.0.1:9/uno", "play"}));
}

}  // namespace

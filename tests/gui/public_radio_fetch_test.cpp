// The public station list's fetch limits, seen as a user sees them: a list
// that trickles in, or one too big to hold, ends the "Cargando radios
// públicas" dialog with the error box, in Spanish.
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/progdlg.h>

#include "gui/support/gui_test.h"
#include "gui/support/scripted_engine.h"
#include "online/service/fetch_limits.h"
#include "player/gui/media_player_frame.h"
#include "support/test_server.h"

using namespace orvane::test;

namespace {

// The window is handed these in place of the program's own limits, so the
// deadline is reached within the test.
orvane::online::FetchLimits short_limits(orvane::online::Resource) {
    orvane::online::FetchLimits limits;
    limits.stall = std::chrono::seconds(15);
    limits.deadline = std::chrono::seconds(2);
    limits.max_bytes = 64 * 1024;
    return limits;
}

wxGenericProgressDialog* find_progress() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* progress = dynamic_cast<wxGenericProgressDialog*>(window)) return progress;
    }
    return nullptr;
}

TEST(PublicRadioFetch, ASlowTooBigOrUntrustedListEndsInTheErrorBox) {
    TestServer server;
    TestServer rogue(TestServer::Mode::rogue);
    ScopedEnv env("ORVANE_CA_FILE", test_ca_file());
    Route slow;
    slow.body = "Uno:\nhttp://127.0.0.1:9/uno\n";
    slow.trickle_seconds = 0.3;  // steady, never a long wait
    Route big;
    big.body = std::string(64 * 1024 + 1, '\n');
    Route fine;
    fine.body = "Uno:\nhttp://127.0.0.1:9/uno\n";

    struct Case {
        const char* name;
        TestServer& at;
        Route route;
        std::string message;  // its beginning
    };
    const std::vector<Case> cases{
        {"slow", server, slow,
         "Error al cargar radios públicas: el servidor no completó la respuesta en 2 s"},
        {"too big", server, big,
         "Error al cargar radios públicas: la respuesta supera el tamaño máximo de 65536 bytes"},
        {"untrusted", rogue, fine,
         "Error al cargar radios públicas: el certificado del servidor no es de confianza ("},
    };
    auto* frame = new MediaPlayerFrame({}, scripted_engine(), short_limits);
    frame->Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.set("ORVANE_SERVER_BASE", c.at.base());
        c.at.set_route("/radios.txt", c.route);
        std::vector<std::string> shown;
        wxTEST_DIALOG(
            {
                frame->stations().open_public();
                EXPECT_NE(find_progress(), nullptr);
                run_until([&] { return !shown.empty(); }, 20s);
            },
            Answer<wxMessageDialog>([&](wxMessageDialog& box) {
                EXPECT_EQ(find_progress(), nullptr);
                EXPECT_EQ(box.GetCaption(), "Error");
                shown.push_back(box.GetMessage().utf8_string());
                return wxID_OK;
            }));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].substr(0, c.message.size()), c.message) << shown[0];
        EXPECT_TRUE(frame->IsEnabled());
    }
    frame->get_player().stop();
    frame->Destroy();
    run_for(50ms);
}

// "Cancelar" on the loading dialog of a list that does not come: the dialog
// goes at once, over the middle of the window it was shown on, and no box
// follows, not even when the fetch ends later.
TEST(PublicRadioFetch, CancellingTheLoadingDialogClosesItAndShowsNothing) {
    TestServer server;
    ScopedEnv env("ORVANE_CA_FILE", test_ca_file());
    env.set("ORVANE_SERVER_BASE", server.base());
    Route stalled;
    stalled.body = "Uno:\nhttp://127.0.0.1:9/uno\n";
    stalled.delay_headers = 60;
    server.set_route("/radios.txt", stalled);
    auto* frame = new MediaPlayerFrame({}, scripted_engine(), short_limits);
    frame->Show();
    ASSERT_TRUE(run_until([&] { return frame->IsShownOnScreen(); }));
    const auto no_box = Answer<wxMessageDialog>([](wxMessageDialog& box) {
                            ADD_FAILURE() << "a box came: " << box.GetMessage().utf8_string();
                            return wxID_OK;
                        }).Optional();
    wxTEST_DIALOG({
        frame->stations().open_public();
        wxGenericProgressDialog* progress = find_progress();
        ASSERT_NE(progress, nullptr);
        ASSERT_TRUE(run_until([&] { return progress->IsShownOnScreen(); }));
        const wxRect dialog = progress->GetScreenRect();
        const wxRect main = frame->GetScreenRect();
        EXPECT_LE(std::abs(dialog.GetX() + dialog.GetWidth() / 2 - (main.GetX() + main.GetWidth() / 2)), 40);
        EXPECT_LE(std::abs(dialog.GetY() + dialog.GetHeight() / 2 - (main.GetY() + main.GetHeight() / 2)), 40);
        auto* cancel = dynamic_cast<wxButton*>(progress->FindWindow(wxID_CANCEL));
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->GetLabel(), "Cancelar");
        EXPECT_TRUE(cancel->IsShownOnScreen() && cancel->IsEnabled());
        click(cancel);
        EXPECT_TRUE(run_until([&] { return find_progress() == nullptr; }, 5s)) << "the dialog stayed";
        EXPECT_TRUE(frame->IsEnabled());
        // The deadline of the stand-in limits passes: still nothing.
        run_for(2500ms);
    }, no_box);
    // A request after it runs as any other.
    EXPECT_TRUE(frame->IsEnabled());
    frame->get_player().stop();
    frame->Destroy();
    run_for(50ms);
}

}  // namespace

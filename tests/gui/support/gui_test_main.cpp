// Runs the GUI tests inside a real wx application's event loop, so posted
// calls, timers and modal dialogs behave as they do in the program.
#include <cstdlib>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include "app/gui/post_to_window.h"
#include "app/gui/spanish_dialogs.h"
#include "app/gui/toolkit_language.h"
#include "gui/support/gui_test.h"
#include "platform/platform.h"
#include "player/gui/talvik_playlist.h"

namespace orvane::test {

// The condition is tested before the clock, so one that already holds returns true without running
// events, even with a zero timeout, and one met during the last yield still counts.
bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        // Passing true makes a nested call return quietly when a yield is already in progress,
        // instead of asserting.
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return true;
}

// The condition never holds, so the whole duration is spent in run_until()'s loop, and its false
// result means nothing here.
void run_for(std::chrono::milliseconds duration) {
    run_until([] { return false; }, duration);
}

static std::string test_data() {
    const char* dir = std::getenv("ORVANE_TEST_DATA");
    return dir ? dir : "test-data";
}

std::string media(const std::string& name) { return test_data() + "/media/" + name; }
std::string ca_dir() { return test_data() + "/ca"; }

std::vector<std::string> playlist_rows(const TalvikPlaylist& list) {
    std::vector<std::string> out;
    for (long i = 0; i < list.count(); ++i) out.push_back(list.location(i));
    return out;
}

void click(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

}  // namespace orvane::test

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override {
        // Windows destroyed by a test must not end the run.
        SetExitOnFrameDelete(false);
        // In Spanish as the program is (app/gui/gui_entry.cpp).
        orvane::gui::use_spanish_toolkit_texts();
        orvane::gui::ApplicationPosts::open(*this);
        // Queued rather than run here, because the main loop starts only in OnRun();
        // ExitMainLoop() then lets OnRun() return to main().
        CallAfter([this] {
            result_ = RUN_ALL_TESTS();
            ExitMainLoop();
        });
        return true;
    }
    int OnExit() override {
        orvane::gui::ApplicationPosts::close();
        return result_;
    }
    int result() const { return result_; }

private:
    // Starts as failure, so a loop that ends before the tests have finished is not reported as a
    // pass.
    int result_ = 1;
};

// Records a non-fatal failure at the place in wx that asserted, and the test goes on.
void fail_on_assert(const wxString& file, int line, const wxString& func, const wxString& cond,
                    const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "wx assertion in " << func.utf8_string() << ": " << cond.utf8_string() << " "
        << msg.utf8_string();
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    orvane::platform::prepare_gui_backend();
    orvane::gui::use_spanish_toolkit_messages();
    wxSetAssertHandler(fail_on_assert);
    auto* app = new TestApp;
    // Must precede wxEntryStart(), which uses the instance already set.
    wxApp::SetInstance(app);
    if (!wxEntryStart(argc, argv) || !app->CallOnInit()) return 2;
    app->OnRun();
    // Copied out now because wxEntryCleanup() deletes the app object.
    const int rc = app->result();
    app->OnExit();
    wxEntryCleanup();
    return rc;
}

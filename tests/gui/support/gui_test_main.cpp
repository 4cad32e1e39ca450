// Runs the GUI tests inside a real wx application's event loop, so posted
// calls, timers and modal dialogs behave as they do in the program.
#include <cstdlib>
#include <random>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include "gui/support/gui_test.h"
#include "platform/platform.h"

namespace orvane::test {

bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return true;
}

void run_for(std::chrono::milliseconds duration) {
    run_until([] { return false; }, duration);
}

static std::string test_data() {
    const char* dir = std::getenv("ORVANE_TEST_DATA");
    return dir ? dir : "test-data";
}

std::string media(const std::string& name) { return test_data() + "/media/" + name; }
std::string ca_dir() { return test_data() + "/ca"; }

TempDir::TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("orvane-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

}  // namespace orvane::test

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override {
        // Windows destroyed by a test must not end the run.
        SetExitOnFrameDelete(false);
        CallAfter([this] {
            result_ = RUN_ALL_TESTS();
            ExitMainLoop();
        });
        return true;
    }
    int OnExit() override { return result_; }
    int result() const { return result_; }

private:
    int result_ = 1;
};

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
    wxSetAssertHandler(fail_on_assert);
    auto* app = new TestApp;
    wxApp::SetInstance(app);
    if (!wxEntryStart(argc, argv) || !app->CallOnInit()) return 2;
    app->OnRun();
    const int rc = app->result();
    app->OnExit();
    wxEntryCleanup();
    return rc;
}

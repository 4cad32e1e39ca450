// Helpers for tests that run real wx windows under Xvfb.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/string.h>

// Unmet or unexpected dialogs fail the running test instead of asserting.
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
class GtestModalHook;
#define wxTEST_DIALOG_HOOK_CLASS GtestModalHook
#include <wx/testing.h>

class GtestModalHook : public wxTestingModalHook {
public:
    using wxTestingModalHook::wxTestingModalHook;
    void ReportFailure(const wxString& msg) override { ADD_FAILURE() << msg.utf8_string(); }
};

namespace orvane::test {

using namespace std::chrono_literals;

// Runs the event loop (timers, posted calls, window events) until `done`
// holds or `timeout` passes; returns whether it holds.
bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 15s);
// Runs the event loop for a while.
void run_for(std::chrono::milliseconds duration);

// A generated media file of the test data (tone1.wav, tagged.mp3, ...).
std::string media(const std::string& name);
// The folder of the test certificate authority files.
std::string ca_dir();

// A fresh folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace orvane::test

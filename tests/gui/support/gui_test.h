// Helpers for tests that run real wx windows under Xvfb.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>

// Unmet or unexpected dialogs fail the running test instead of asserting.
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
class GtestModalHook;
#define wxTEST_DIALOG_HOOK_CLASS GtestModalHook
#include <wx/testing.h>

#include "support/test_files.h"

class TalvikPlaylist;
class wxButton;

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

// The locations of the playlist's rows, in order.
std::vector<std::string> playlist_rows(const TalvikPlaylist& list);

// A press as the toolkit delivers it: the command event from the button,
// handled wherever it is bound.
void click(wxButton* button);

// Answers a dialog of type T by running `answer` on it while its modal loop
// would have run; `answer` returns the dialog's result.
template <class T>
class Answer : public wxExpectModalBase<T, Answer<T>> {
public:
    explicit Answer(std::function<int(T&)> answer) : answer_(std::move(answer)) {}

protected:
    int OnInvoked(T* dialog) const override { return answer_(*dialog); }

private:
    std::function<int(T&)> answer_;
};

}  // namespace orvane::test

// What every benchmark shares: timing by the best of several runs (the run
// least disturbed by the rest of the machine) and a wx application that does
// its measuring in OnInit.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

#include <wx/app.h>

#include "platform/platform.h"

namespace orvane::bench {

inline double seconds_of(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline double best_of(int runs, const std::function<void()>& f) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) best = std::min(best, seconds_of(f));
    return best;
}

// Runs `app` as the program's own main does; it owns the app. A benchmark
// measures in OnInit and returns false there to skip the event loop, which
// wx reports as a failed start: the exit status is 0 all the same, so that
// scripts/run-bench.sh goes on to the next benchmark.
inline int run_app(wxApp* app, int argc, char** argv) {
    orvane::platform::prepare_gui_backend();
    wxApp::SetInstance(app);
    wxEntry(argc, argv);
    return 0;
}

}  // namespace orvane::bench

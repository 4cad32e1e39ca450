// Opening the personal station dialog on a big "radios.json": a generated
// file of a million stations (about 90 MB) in a temporary data folder, the
// dialog built and shown with its first rows drawn. Then the reader on
// 100 MB of nested empty arrays, which is no station list. Prints the
// times and how much the process's peak memory grew in each step.
// Run with `make bench` (under Xvfb), or:
//   tests/support/with-xvfb build/bench/radio_dialog_open_bench [STATIONS]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <wx/listctrl.h>

#include "bench_support.h"
#include "player/gui/media_player_frame.h"
#include "radio/gui/radio_dialog.h"
#include "radio/station_file.h"

using orvane::bench::seconds_of;
namespace fs = std::filesystem;

namespace {

// The process's peak resident memory since the last reset_peak(), in MB.
double peak_mb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0;
}

double current_mb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0;
}

// Lets the next peak_mb() count from the memory in use now.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string make_file(int count) {
    std::vector<orvane::radio::StationRecord> records;
    records.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        records.push_back(orvane::radio::StationRecord::fresh(
            {"Radio Onda Música " + std::to_string(i), "http://127.0.0.1:8000/stream/" + std::to_string(i)}));
    }
    return orvane::radio::write_station_file(records, orvane::LineEnd::lf);
}

}  // namespace

class BenchApp : public wxApp {
public:
    bool OnInit() override {
        const int count = argc > 1 ? std::atoi(argv[1].utf8_str()) : 1'000'000;
        const fs::path home = fs::temp_directory_path() / ("orvane-bench-" + std::to_string(::getpid()));
        fs::create_directories(home / "Orvane Media Player");
        ::setenv("HOME", home.c_str(), 1);
        auto* frame = new MediaPlayerFrame();
        Yield();

        {
            const std::string text = make_file(count);
            std::ofstream(home / "Orvane Media Player" / "radios.json", std::ios::binary) << text;
        }
        reset_peak();
        const double before = current_mb();
        RadioDialog* dlg = nullptr;
        const double open = seconds_of([&] {
            dlg = new RadioDialog(frame, frame->playback());
            dlg->Show();
            dlg->get_list()->Update();  // the visible rows drawn
        });
        const double after_open = peak_mb();
        std::printf("stations:                        %d in %.1f MB\n", dlg->get_list()->GetItemCount(),
                    static_cast<double>(fs::file_size(home / "Orvane Media Player" / "radios.json")) / 1e6);
        std::printf("dialog built, shown and drawn:   %.3f s\n", open);
        std::printf("peak memory growth:              %.0f MB\n", after_open - before);
        dlg->Destroy();
        frame->Destroy();
        fs::remove_all(home);

        std::string nested;
        nested.reserve(100'000'000);
        nested += '[';
        while (nested.size() < 100'000'000 - 4) nested += "[],";
        nested += "[]]";
        reset_peak();
        const double before_nested = current_mb();
        bool readable = false;
        const double parse = seconds_of([&] { readable = orvane::radio::read_station_file(nested).has_value(); });
        std::printf("100 MB of nested empty arrays:   %.3f s, %s, peak memory growth %.0f MB\n", parse,
                    readable ? "read (no station)" : "unreadable", peak_mb() - before_nested);
        return false;
    }
};

int main(int argc, char** argv) { return orvane::bench::run_app(new BenchApp, argc, argv); }

// Directory search speed: 50,000 generated stations in a shown
// PublicRadioDialog; one keystroke is the search field's text changing (the
// filter and the list update, then the visible rows drawn). Compared with a
// plain loop of std::string::find over the same lower-cased names, in the
// same run. Prints both times and the ratio; the goal is at most 3.
// Run with `make bench` (under Xvfb), or:
//   tests/support/with-xvfb build/bench/public_radio_filter_bench [STATIONS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <wx/srchctrl.h>

#include "bench_support.h"
#include "player/gui/media_player_frame.h"
#include "radio/gui/public_radio_dialog.h"
#include "radio/gui/station_name_list.h"
#include "radio/public_list.h"

using orvane::bench::best_of;
using orvane::radio::Station;

namespace {

std::vector<Station> make_stations(int count) {
    const char* words[] = {"Radio", "FM",     "Rock",    "Jazz",  "Clásica", "Noticias", "Música",
                           "Latina", "Ñandú", "Café",    "Norte", "Sur",     "Onda",     "Cero",
                           "Éxitos", "Pop",   "Cumbia",  "Tango", "Salsa",   "Deportes", "İstanbul"};
    std::mt19937 rng(7);
    std::vector<Station> stations;
    stations.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string name;
        const int n = 2 + static_cast<int>(rng() % 3);
        for (int w = 0; w < n; ++w) name += std::string(w ? " " : "") + words[rng() % std::size(words)];
        name += " " + std::to_string(80 + rng() % 30) + "." + std::to_string(rng() % 10);
        stations.push_back({name, "http://127.0.0.1:9/" + std::to_string(i)});
    }
    return stations;
}

}  // namespace

class BenchApp : public wxApp {
public:
    bool OnInit() override {
        const int count = argc > 1 ? std::atoi(argv[1].utf8_str()) : 50000;
        const std::vector<Station> stations = make_stations(count);
        // Typing "rock" and then "la " letter by letter, each a keystroke.
        const std::vector<std::string> keystrokes = {"r", "ro", "roc", "rock", "", "l", "la", "la "};

        auto* frame = new MediaPlayerFrame();
        auto* dlg = new PublicRadioDialog(frame, frame->playback(), stations);
        dlg->Show();
        Yield();
        wxSearchCtrl* search = dlg->get_search_ctrl();
        std::size_t shown = 0;
        const double ours = best_of(5, [&] {
            for (const auto& text : keystrokes) {
                search->SetValue(wxString::FromUTF8(text));
                dlg->get_list()->Update();  // the visible rows drawn
                shown += dlg->get_filtered_radios().size();
            }
        });

        const std::vector<std::string> lowered = orvane::radio::lowered_names(stations);
        std::size_t found = 0;
        const double plain = best_of(5, [&] {
            for (const auto& text : keystrokes) {
                for (const auto& name : lowered) found += name.find(text) != std::string::npos;
            }
        });

        const double per_key = ours / static_cast<double>(keystrokes.size());
        const double plain_per_key = plain / static_cast<double>(keystrokes.size());
        std::printf("stations:                       %d (matches over the keystrokes: %zu / %zu)\n",
                    count, shown / 5, found / 5);
        std::printf("plain std::string::find loop:   %.3f ms a keystroke\n", plain_per_key * 1e3);
        std::printf("filter and list update:         %.3f ms a keystroke\n", per_key * 1e3);
        std::printf("ratio:                          %.2f (goal <= 3)\n", per_key / plain_per_key);
        dlg->Destroy();
        frame->Destroy();
        return false;
    }
};

int main(int argc, char** argv) { return orvane::bench::run_app(new BenchApp, argc, argv); }

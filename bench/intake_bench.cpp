// Folder intake speed: a generated tree of 100,000 files (about 70% media,
// 1,000 folders) taken in by add_to_playlist until its rows are in the
// playlist, against `find DIR -type f | LC_ALL=C sort` on the same tree in
// the same run. Prints both times and the ratio; the goal is at most 1.0.
// Run with `make bench` (under Xvfb), or:
//   tests/support/with-xvfb build/bench/intake_bench [FILES]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench_support.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"

namespace fs = std::filesystem;
using orvane::bench::best_of;

namespace {

void make_tree(const fs::path& root, int files) {
    const char* media[] = {".mp3", ".flac", ".mkv", ".mp4", ".wav", ".avi", ".MP3"};
    const char* other[] = {".txt", ".jpg", ".nfo"};
    std::mt19937 rng(42);
    const int folders = 1000;
    for (int d = 0; d < folders; ++d) {
        fs::create_directories(root / ("artista " + std::to_string(d % 100)) / ("disco " + std::to_string(d)));
    }
    for (int i = 0; i < files; ++i) {
        const int d = i % folders;
        const bool is_media = (rng() % 10) < 7;
        const std::string ext = is_media ? media[rng() % 7] : other[rng() % 3];
        std::ofstream(root / ("artista " + std::to_string(d % 100)) / ("disco " + std::to_string(d)) /
                      ("pista " + std::to_string(i) + ext));
    }
}

}  // namespace

class BenchApp : public wxApp {
public:
    bool OnInit() override {
        const int files = argc > 1 ? std::atoi(argv[1].utf8_str()) : 100000;
        // A folder of this run's own: another run on the machine may be
        // making or removing its tree at the same moment.
        const fs::path root =
            fs::temp_directory_path() / ("orvane-intake-bench-" + std::to_string(::getpid()));
        fs::remove_all(root);
        std::printf("making %d files in %s\n", files, root.c_str());
        make_tree(root, files);

        const std::string cmd = "find '" + root.string() + "' -type f | LC_ALL=C sort > /dev/null";
        const double find_sort = best_of(5, [&] {
            if (std::system(cmd.c_str()) != 0) std::perror("find | sort");
        });

        long rows = 0;
        const double intake = best_of(5, [&] {
            auto* frame = new MediaPlayerFrame();
            frame->playback().add_to_playlist(root.string());
            rows = frame->get_playlist()->count();
            frame->get_playlist()->Update();  // the rows drawn, not only counted
            frame->Destroy();
        });
        // The frame's own construction is not intake: measure and remove it.
        const double construct = best_of(5, [&] { (new MediaPlayerFrame())->Destroy(); });

        const double ours = std::max(intake - construct, 1e-6);
        std::printf("rows taken in:          %ld\n", rows);
        std::printf("find | LC_ALL=C sort:   %.3f s\n", find_sort);
        std::printf("add_to_playlist:        %.3f s (window construction %.3f s removed)\n", ours,
                    construct);
        std::printf("ratio:                  %.2f (goal <= 1.0)\n", ours / find_sort);
        fs::remove_all(root);
        return false;
    }
};

int main(int argc, char** argv) { return orvane::bench::run_app(new BenchApp, argc, argv); }

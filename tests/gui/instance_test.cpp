// Hand-offs reaching the main window through its own listener: a second
// launch's paths, sent over the real instance port, become the playlist,
// and the engine (a scripted one) is told to play the first.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "app/diagnostics.h"
#include "app/handoff.h"
#include "app/service/instance_client.h"
#include "gui/support/gui_test.h"
#include "gui/support/scripted_engine.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"
#include "player/intake.h"

using namespace orvane::test;

namespace {

// Only the first window of a process gets the instance port, so every test
// here works with the same one.
class InstanceHandoff : public testing::Test {
protected:
    static void SetUpTestSuite() {
        frame = new MediaPlayerFrame({}, scripted_engine(&engine));
        frame->Show();
        // Wait for its listener to hold the port.
        ASSERT_TRUE(run_until([] { return orvane::app::another_instance_running(); }, 5s));
    }
    static void TearDownTestSuite() {
        frame->get_player().stop();
        frame->Destroy();
        run_for(50ms);
    }

    // A second launch, with the event loop running while it waits.
    static void second_launch(const std::vector<std::string>& args) {
        std::atomic<bool> done = false;
        std::thread launch([&] {
            orvane::app::forward_paths(args);
            done = true;
        });
        run_until([&] { return done.load(); }, 10s);
        launch.join();
    }

    static MediaPlayerFrame* frame;
    static ScriptedEngine* engine;
};

MediaPlayerFrame* InstanceHandoff::frame = nullptr;
ScriptedEngine* InstanceHandoff::engine = nullptr;

TEST_F(InstanceHandoff, PlaylistBecomesThePathsThatExistAndTheFirstPlays) {
    frame->HandleExternalFiles({media("tone1.wav")});
    TempDir folder;
    std::filesystem::copy_file(media("tone2.wav"), folder.path() / "a.wav");
    std::filesystem::copy_file(media("tone3.wav"), folder.path() / "b.wav");
    const std::string missing = folder.str() + "/no-existe.mp3";

    engine->clear_calls();

    second_launch({media("long.mp3"), "", missing, folder.str()});

    ASSERT_TRUE(run_until([&] { return frame->get_playlist()->count() == 3; }));
    EXPECT_EQ(playlist_rows(*frame->get_playlist()),
              (std::vector<std::string>{media("long.mp3"), folder.str() + "/a.wav",
                                        folder.str() + "/b.wav"}));
    EXPECT_EQ(frame->playback().current_index(), 0);
    EXPECT_EQ(frame->GetTitle(), "Orvane Media Player - long.mp3");
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"set_location " + media("long.mp3"), "play"}));
}

// A file manager's selection far longer than one message: every file
// arrives, in order, and nothing else (a piece cut to an ancestor folder
// would add that whole folder).
TEST_F(InstanceHandoff, LongSelectionArrivesWholeAsOnePlaylist) {
    frame->HandleExternalFiles({media("tone1.wav")});
    TempDir folder;
    std::vector<std::string> chosen;
    for (int i = 0; i < 300; ++i) {
        const auto path = folder.path() / ("pista-" + std::to_string(1000 + i) + "-elegida.mp3");
        std::ofstream(path).put('x');
        chosen.push_back(path.string());
    }
    ASSERT_GT(orvane::app::build_handoff_message(chosen)->size(), 3 * orvane::app::HANDOFF_MAX_BYTES);
    engine->clear_calls();

    second_launch(chosen);

    ASSERT_TRUE(run_until([&] { return frame->get_playlist()->count() == 300; }))
        << frame->get_playlist()->count() << " rows";
    run_for(300ms);
    EXPECT_EQ(playlist_rows(*frame->get_playlist()), chosen);
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"set_location " + chosen[0], "play"}));
}

TEST_F(InstanceHandoff, NothingThatExistsEmptiesThePlaylistWhilePlaybackGoesOn) {
    frame->HandleExternalFiles({media("long.mp3")});
    ASSERT_TRUE(frame->get_player().is_playing());
    engine->clear_calls();

    second_launch({"/no/existe.mp3", "/tmp/http:/radio.invalid/stream"});

    ASSERT_TRUE(run_until([&] { return frame->get_playlist()->count() == 0; }));
    run_for(300ms);
    EXPECT_EQ(engine->calls(), std::vector<std::string>{}) << "the engine was told something";
    EXPECT_TRUE(frame->get_player().is_playing());
    EXPECT_EQ(frame->GetTitle(), "Orvane Media Player - long.mp3");
}

TEST_F(InstanceHandoff, MinimisedWindowIsRestored) {
    frame->Iconize(true);
    ASSERT_TRUE(run_until([&] { return frame->IsIconized(); }, 5s));

    second_launch({"/no/existe.mp3"});

    EXPECT_TRUE(run_until([&] { return !frame->IsIconized(); }, 5s));
}

TEST_F(InstanceHandoff, EmptyListChangesNothingButStillRaises) {
    frame->HandleExternalFiles({media("long.mp3")});
    frame->Iconize(true);
    ASSERT_TRUE(run_until([&] { return frame->IsIconized(); }, 5s));

    frame->HandleExternalFiles({});

    EXPECT_EQ(playlist_rows(*frame->get_playlist()), std::vector<std::string>{media("long.mp3")});
    EXPECT_TRUE(run_until([&] { return !frame->IsIconized(); }, 5s));
}

long resident_kib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::size_t lines_starting(const std::vector<std::string>& lines, const std::string& start) {
    std::size_t n = 0;
    for (const auto& line : lines) n += line.rfind(start, 0) == 0;
    return n;
}

// Many copies of the file system's root in one hand-off: the intake is
// bounded as a whole, so the window is soon back and the memory grows by
// little, however many copies come.
TEST_F(InstanceHandoff, RootOfTheFileSystemManyTimesOverIsBounded) {
    for (const std::size_t copies : {std::size_t{20}, std::size_t{1900}}) {
        const long before = resident_kib();
        const auto start = std::chrono::steady_clock::now();
        frame->HandleExternalFiles(std::vector<std::string>(copies, "/"));
        const auto took = std::chrono::steady_clock::now() - start;
        const auto rows = static_cast<std::size_t>(frame->get_playlist()->count());
        EXPECT_LE(rows, orvane::IntakeLimits{}.max_rows);
        std::printf("[ figure ] %zu copies of / taken in %.2f s: %zu rows, resident memory %+ld KiB\n",
                    copies, std::chrono::duration<double>(took).count(), rows,
                    resident_kib() - before);
    }
}

// Lists that are no regular file: a FIFO would hang the reading, a link to
// an endless device would fill the memory. Each is refused with its line
// and the rest of the hand-off is taken.
TEST_F(InstanceHandoff, ListsThatAreNoRegularFileAreRefused) {
    TempDir dir;
    const std::string fifo = dir.str() + "/tubo.m3u";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string endless = dir.str() + "/cero.m3u";
    std::filesystem::create_symlink("/dev/zero", endless);
    orvane::DiagnosticCapture lines;

    frame->HandleExternalFiles({fifo, endless, media("tone1.wav")});

    EXPECT_EQ(playlist_rows(*frame->get_playlist()), std::vector<std::string>{media("tone1.wav")});
    EXPECT_EQ(lines_starting(lines.wait_for(2, 2s), "Error al leer M3U: no es un archivo normal"), 2u);
}

}  // namespace

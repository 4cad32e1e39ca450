// Hand-offs reaching the main window through its own listener: a second
// launch's paths, sent over the real instance port, become the playlist.
#include <atomic>
#include <filesystem>
#include <thread>

#include "app/service/instance_client.h"
#include "gui/support/gui_test.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"

using namespace orvane::test;

namespace {

// Only the first window of a process gets the instance port, so every test
// here works with the same one.
class InstanceHandoff : public testing::Test {
protected:
    static void SetUpTestSuite() {
        frame = new MediaPlayerFrame();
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
};

MediaPlayerFrame* InstanceHandoff::frame = nullptr;

TEST_F(InstanceHandoff, PlaylistBecomesThePathsThatExistAndTheFirstPlays) {
    frame->HandleExternalFiles({media("tone1.wav")});
    TempDir folder;
    std::filesystem::copy_file(media("tone2.wav"), folder.path() / "a.wav");
    std::filesystem::copy_file(media("tone3.wav"), folder.path() / "b.wav");
    const std::string missing = folder.str() + "/no-existe.mp3";

    second_launch({media("long.mp3"), "", missing, folder.str()});

    ASSERT_TRUE(run_until([&] { return frame->get_playlist()->count() == 3; }));
    EXPECT_EQ(playlist_rows(*frame->get_playlist()),
              (std::vector<std::string>{media("long.mp3"), folder.str() + "/a.wav",
                                        folder.str() + "/b.wav"}));
    EXPECT_EQ(frame->get_current_index(), 0);
    EXPECT_EQ(frame->GetTitle(), "Orvane Media Player - long.mp3");
    EXPECT_TRUE(run_until([&] { return frame->get_player().is_playing(); }));
}

TEST_F(InstanceHandoff, NothingThatExistsEmptiesThePlaylistWhilePlaybackGoesOn) {
    frame->HandleExternalFiles({media("long.mp3")});
    ASSERT_TRUE(run_until([&] { return frame->get_player().is_playing(); }));

    second_launch({"/no/existe.mp3", "/tmp/http:/radio.invalid/stream"});

    ASSERT_TRUE(run_until([&] { return frame->get_playlist()->count() == 0; }));
    run_for(300ms);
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

}  // namespace

// Posting from background tasks to a window: any window, in order, on the
// GUI thread, never to one that has gone, and the toolkit's weak reference
// never released off the GUI thread.
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/thread.h>
#include <wx/weakref.h>

#include "app/gui/post_to_window.h"
#include "gui/support/gui_test.h"

using namespace orvane::test;
using orvane::gui::WindowPoster;

namespace {

// Not the main window: posting works for any window class.
class NoteWindow : public wxFrame {
public:
    NoteWindow() : wxFrame(nullptr, wxID_ANY, "notas") {}
    std::vector<std::pair<int, int>> calls;  // (thread, sequence)
    bool off_gui_thread = false;
};

TEST(WindowPoster, CallsFromManyThreadsRunOnTheGuiThreadInEachThreadsOrder) {
    auto* window = new NoteWindow;
    const WindowPoster<NoteWindow> post(window);
    constexpr int threads = 4;
    constexpr int per_thread = 300;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // Each worker gets its own copy, as a task started on it would.
        workers.emplace_back([post, t] {
            for (int i = 0; i < per_thread; ++i) {
                post([t, i](NoteWindow& w) {
                    if (!wxIsMainThread()) w.off_gui_thread = true;
                    w.calls.emplace_back(t, i);
                });
            }
        });
    }
    for (auto& w : workers) w.join();
    ASSERT_TRUE(run_until([&] { return window->calls.size() == threads * per_thread; }, 10s));
    EXPECT_FALSE(window->off_gui_thread);
    std::vector<int> next(threads, 0);
    for (const auto& [t, i] : window->calls) {
        ASSERT_EQ(i, next[static_cast<std::size_t>(t)]) << "thread " << t << " out of order";
        ++next[static_cast<std::size_t>(t)];
    }
    window->Destroy();
    run_for(20ms);
}

TEST(WindowPoster, CallsThatReachAWindowThatHasGoneAreDropped) {
    auto* window = new NoteWindow;
    const WindowPoster<NoteWindow> post(window);
    std::atomic<int> ran = 0;
    // Posted while the window lives, run after it went...
    post([&](NoteWindow&) { ++ran; });
    delete window;
    run_for(50ms);
    // ...and posted from a task after it went.
    std::thread([post, &ran] { post([&](NoteWindow&) { ++ran; }); }).join();
    run_for(50ms);
    EXPECT_EQ(ran.load(), 0);
}

TEST(WindowPoster, LastCopyGoingOnATaskReleasesTheReferenceOnTheGuiThread) {
    auto* window = new NoteWindow;
    ASSERT_EQ(window->GetFirst(), nullptr) << "the window is tracked already";
    std::optional<WindowPoster<NoteWindow>> post(std::in_place, window);
    EXPECT_NE(window->GetFirst(), nullptr);

    std::atomic<bool> gui_copy_gone = false;
    std::thread task([copy = *post, &gui_copy_gone]() mutable {
        // The task's copy outlives the GUI thread's one and goes here.
        while (!gui_copy_gone) std::this_thread::yield();
        auto last = std::move(copy);
    });
    post.reset();
    gui_copy_gone = true;
    task.join();
    // The toolkit's tracker list was not touched by the task...
    EXPECT_NE(window->GetFirst(), nullptr);
    // ...the GUI thread releases the reference once its loop runs.
    EXPECT_TRUE(run_until([&] { return window->GetFirst() == nullptr; }, 5s));
    window->Destroy();
    run_for(20ms);
}

// Tasks go on posting while the application ends (the toolkit clears its
// pointer to it, which the tasks never read) and starts again: a post
// reaches a live application or is dropped, never one on its way out. A
// task that read the toolkit's pointer races with its clearing, which the
// thread sanitizer stage reports.
TEST(WindowPoster, PostsWhileTheApplicationEndsAreDroppedAndLaterOnesArrive) {
    auto* window = new NoteWindow;
    const WindowPoster<NoteWindow> post(window);
    wxAppConsole* app = wxTheApp;
    std::atomic<bool> stop = false;
    std::atomic<int> posted = 0;
    std::thread task([post, &stop, &posted] {
        while (!stop) {
            post([](NoteWindow& w) { w.calls.emplace_back(0, 0); });
            ++posted;
        }
    });
    while (posted < 100) std::this_thread::yield();
    for (int i = 0; i < 20; ++i) {
        orvane::gui::ApplicationPosts::close();
        wxApp::SetInstance(nullptr);
        std::this_thread::sleep_for(1ms);
        wxApp::SetInstance(app);
        orvane::gui::ApplicationPosts::open(*app);
    }
    stop = true;
    task.join();
    run_for(50ms);
    EXPECT_GT(window->calls.size(), 0u);
    const std::size_t before = window->calls.size();
    std::thread([post] { post([](NoteWindow& w) { w.calls.emplace_back(1, 0); }); }).join();
    EXPECT_TRUE(run_until([&] { return window->calls.size() == before + 1; }, 5s));
    window->Destroy();
    run_for(20ms);
}

}  // namespace

// Posting a call from a background task to a window, on the GUI thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include <wx/app.h>
#include <wx/thread.h>
#include <wx/weakref.h>

namespace orvane::gui {

// The application's event loop as background tasks reach it. The
// toolkit's own pointer to the application (wxTheApp) is written by the GUI
// thread as the application starts and ends, with nothing to order that
// against a task reading it, and the application can be destroyed between
// a task's test and its call. So the application is handed here once it
// runs and taken back before it goes, and every post runs under the same
// lock: a post either reaches a live application or is dropped.
class ApplicationPosts {
public:
    // On the GUI thread: from the application's OnInit, and from its
    // OnExit, before the application is destroyed.
    static void open(wxAppConsole& app) { set(&app); }
    static void close() { set(nullptr); }

    // From any thread: queues `call` to run on the GUI thread. False, and
    // nothing queued, when no application runs (the process is ending).
    static bool post(std::function<void()> call) {
        State& s = state();
        const std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.app) return false;
        s.app->CallAfter(std::move(call));
        return true;
    }

private:
    struct State {
        std::mutex mutex;
        wxAppConsole* app = nullptr;
    };
    static State& state() {
        static State s;
        return s;
    }
    static void set(wxAppConsole* app) {
        State& s = state();
        const std::lock_guard<std::mutex> lock(s.mutex);
        s.app = app;
    }
};

// What a background task carries instead of the window itself. Copy it to
// any thread and call it there: each call runs later on the GUI thread with
// the window, in posting order among the other posted calls, or is dropped
// when the window has gone by then (tests make and destroy many windows in
// one process, and a task may outlive the window it reports to).
//
// The toolkit's weak reference is not safe across threads: it is created
// here, read by the posted calls and released on the GUI thread only. All
// copies share one anchor that holds it, and when the last copy goes on
// another thread the anchor is handed to the GUI thread to be released.
template <class Window>
class WindowPoster {
public:
    // On the GUI thread.
    explicit WindowPoster(Window* window)
        : anchor_(new Anchor{wxWeakRef<Window>(window)}, &release_on_gui_thread) {}

    // From any thread.
    void operator()(std::function<void(Window&)> call) const {
        // No application: the process is ending and nothing would run it.
        ApplicationPosts::post([anchor = anchor_, call = std::move(call)] {
            if (Window* window = anchor->window.get()) call(*window);
        });
    }

private:
    struct Anchor {
        wxWeakRef<Window> window;
    };

    static void release_on_gui_thread(Anchor* anchor) {
        if (wxIsMainThread()) {
            delete anchor;
            return;
        }
        // The posted call owns it from here: whether the loop runs the call
        // or discards it at the end, that happens on the GUI thread. With no
        // application left the process is ending; the anchor stays.
        ApplicationPosts::post([owned = std::shared_ptr<Anchor>(anchor)] {});
    }

    std::shared_ptr<Anchor> anchor_;
};

}  // namespace orvane::gui

#include "app/service/diagnostic_writer.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "app/diagnostics.h"
#include "platform/standard_output.h"


namespace orvane::app {

namespace {

using Clock = DiagnosticLimiter::Clock;

// Lines waiting for the output: enough for any burst the limiter lets
// through, small enough that a reader that never reads costs little.
constexpr std::size_t QUEUE_CAPACITY = 256;
// How long the end of the process waits for queued lines.
constexpr std::chrono::milliseconds EXIT_GRACE{1000};

std::string queue_full_line(std::size_t count) {
    const std::string what = count == 1 ? "Se omitió 1 línea"
                                        : "Se omitieron " + std::to_string(count) + " líneas";
    return what + " de diagnóstico: la salida estándar no las aceptaba";
}

// Never destroyed: the thread outlives static objects at exit.
struct Writer {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> queue;
    std::size_t dropped = 0;
    bool writing = false;

    void push(const std::string& line) {
        std::lock_guard lock(mutex);
        if (queue.size() >= QUEUE_CAPACITY) {
            ++dropped;
            return;
        }
        queue.push_back(line);
        changed.notify_all();
    }

    [[noreturn]] void run() {
        std::optional<Clock::time_point> due;
        for (;;) {
            std::string text;
            {
                std::unique_lock lock(mutex);
                writing = false;
                changed.notify_all();
                const auto ready = [&] { return !queue.empty() || dropped > 0; };
                if (due) {
                    changed.wait_until(lock, *due, ready);
                } else {
                    changed.wait(lock, ready);
                }
                if (!queue.empty()) {
                    text = std::move(queue.front()) + "\n";
                    queue.pop_front();
                }
                // The count follows the lines that were kept before it.
                if (dropped > 0 && queue.empty()) {
                    text += queue_full_line(std::exchange(dropped, 0)) + "\n";
                }
                writing = !text.empty();
            }
            if (!text.empty()) platform::write_standard_output(text);
            // Outside the lock: the summaries come back through push().
            due = flush_due_diagnostics(Clock::now());
        }
    }

    void drain(std::chrono::milliseconds grace) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, grace, [&] { return queue.empty() && dropped == 0 && !writing; });
    }
};

Writer& the_writer() {
    static Writer* w = new Writer;
    return *w;
}

void drain_at_exit() {
    flush_all_diagnostics();
    the_writer().drain(EXIT_GRACE);
}

}  // namespace

void drain_diagnostic_writer() { drain_at_exit(); }

void start_diagnostic_writer() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::prepare_standard_streams();
        Writer& w = the_writer();
        try {
            std::thread([&w] { w.run(); }).detach();
        } catch (const std::system_error& e) {
            // The plain writer stays: lines may then wait on their reader.
            diagnostic(std::string("No se pudo iniciar la salida de diagnóstico: ") + e.what());
            return;
        }
        set_diagnostic_sink([&w](const std::string& line) { w.push(line); });
        std::atexit(drain_at_exit);
    });
}

}  // namespace orvane::app

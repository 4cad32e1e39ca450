#include "app/service/diagnostic_writer.h"

#include <cerrno>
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

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#endif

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

#ifdef _WIN32
// A program without a console has no standard output; the C library then
// fails the write quietly.
void write_line(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    std::clearerr(stdout);
}
#else
// The whole text on descriptor 1, or as much as the reader takes. Only this
// thread waits on a slow reader; a reader that has gone or a closed output
// ends the attempt.
void write_line(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // An output left non-blocking by whoever started us.
            pollfd p{STDOUT_FILENO, POLLOUT, 0};
            if (::poll(&p, 1, -1) < 0 && errno != EINTR) return;
        } else {
            return;
        }
    }
}

void open_missing_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null < 0) return;  // nothing better to offer
        if (null != fd) {
            ::dup2(null, fd);
            ::close(null);
        } else {
            // The descriptor is a standard one now and stays open across
            // the programs we start, as a standard stream does.
            ::fcntl(fd, F_SETFD, 0);
        }
    }
}
#endif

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
            if (!text.empty()) write_line(text);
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
#ifndef _WIN32
        open_missing_standard_streams();
        ::signal(SIGPIPE, SIG_IGN);
#endif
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

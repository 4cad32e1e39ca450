/*
 * Passes diagnostic lines through one limiter and one sink, shared by the whole process under a
 * single mutex. Reporting and flushing both take the lock, let the limiter work out which lines
 * are due, and hand those to the sink before unlocking, so lines from different threads keep one
 * order. The limiter's counts last for one interval: closing it turns them into summaries and
 * clears them, and the next accepted line opens another.
 */
#include "app/diagnostics.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <utility>

namespace orvane {

namespace {

using Clock = DiagnosticLimiter::Clock;

void write_plain(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Where lines go and what has been written lately; one for the process,
// because standard output is one for the process.
struct Router {
    // Held while the sink runs and not recursive, so a sink must not call diagnostic() or the
    // flush functions itself.
    std::mutex mutex;
    DiagnosticSink sink;
    DiagnosticLimiter limiter;

    void send(const std::vector<std::string>& lines) {
        for (const auto& l : lines) {
            if (sink) {
                sink(l);
            } else {
                write_plain(l);
            }
        }
    }
};

Router& router() {
    // Never destroyed: detached threads may still write while the process
    // ends, after static objects are gone.
    static Router* r = new Router;
    return *r;
}

}  // namespace

std::string repeats_dropped_line(std::size_t count, const std::string& text) {
    if (count == 1) return "Se omitió 1 repetición de: " + text;
    return "Se omitieron " + std::to_string(count) + " repeticiones de: " + text;
}

std::string lines_dropped_line(std::size_t count) {
    const std::string what = count == 1 ? "Se omitió 1 línea"
                                        : "Se omitieron " + std::to_string(count) + " líneas";
    return what + " de diagnóstico: demasiadas en poco tiempo";
}

std::vector<std::string> DiagnosticLimiter::accept(const std::string& line,
                                                   Clock::time_point now) {
    // Closing first puts the old interval's summaries ahead of this line, which then counts
    // against a fresh budget.
    std::vector<std::string> out = close_due(now);
    if (!start_) start_ = now;
    auto it = seen_.find(line);
    const bool line_has_room = it == seen_.end() || it->second.written < budget_.per_line;
    // With the default budget, the sixth copy of a text adds to its own dropped count, while a new
    // text arriving after 50 written lines adds to dropped_other_. A text gets an entry only when
    // it is written, so seen_ never outgrows budget_.total.
    if (line_has_room && written_ < budget_.total) {
        if (it == seen_.end()) it = seen_.emplace(line, Seen{}).first;
        ++it->second.written;
        ++written_;
        out.push_back(line);
    } else if (it != seen_.end()) {
        ++it->second.dropped;
    } else {
        ++dropped_other_;
    }
    return out;
}

std::vector<std::string> DiagnosticLimiter::close_due(Clock::time_point now) {
    if (!start_ || now - *start_ < budget_.interval) return {};
    return close_now();
}

std::vector<std::string> DiagnosticLimiter::close_now() {
    std::vector<std::string> out;
    for (const auto& [text, seen] : seen_) {
        if (seen.dropped > 0) out.push_back(repeats_dropped_line(seen.dropped, text));
    }
    if (dropped_other_ > 0) out.push_back(lines_dropped_line(dropped_other_));
    // With start_ empty no interval is open, so interval_end() gives nothing until accept() sees
    // another line.
    start_.reset();
    seen_.clear();
    written_ = 0;
    dropped_other_ = 0;
    return out;
}

std::optional<Clock::time_point> DiagnosticLimiter::interval_end() const {
    if (!start_) return std::nullopt;
    return *start_ + budget_.interval;
}

void diagnostic(const std::string& line) {
    try {
        Router& r = router();
        std::lock_guard lock(r.mutex);
        r.send(r.limiter.accept(line, Clock::now()));
    } catch (...) {
        // Out of memory while reporting a failure: the line is lost, the
        // caller's own handling goes on.
    }
}

DiagnosticSink set_diagnostic_sink(DiagnosticSink sink, DiagnosticLimiter::Budget budget) {
    Router& r = router();
    std::lock_guard lock(r.mutex);
    r.limiter = DiagnosticLimiter(budget);
    return std::exchange(r.sink, std::move(sink));
}

std::optional<Clock::time_point> flush_due_diagnostics(Clock::time_point now) {
    try {
        Router& r = router();
        std::lock_guard lock(r.mutex);
        r.send(r.limiter.close_due(now));
        // Read after close_due(), so an interval that has just been closed is not reported as
        // still pending.
        return r.limiter.interval_end();
    } catch (...) {
        return std::nullopt;  // as in diagnostic()
    }
}

void flush_all_diagnostics() {
    try {
        Router& r = router();
        std::lock_guard lock(r.mutex);
        r.send(r.limiter.close_now());
    } catch (...) {
        // as in diagnostic()
    }
}

struct DiagnosticCapture::Shared {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<std::string> lines;
};

DiagnosticCapture::DiagnosticCapture(DiagnosticLimiter::Budget budget)
    : shared_(std::make_shared<Shared>()) {
    // The lambda holds its own reference to the shared list, so a copy of the sink stays usable
    // even after this object is gone.
    previous_ = set_diagnostic_sink(
        [shared = shared_](const std::string& line) {
            std::lock_guard lock(shared->mutex);
            shared->lines.push_back(line);
            shared->changed.notify_all();
        },
        budget);
}

// Each capture puts back the sink it found, so nested captures must end in reverse order.
DiagnosticCapture::~DiagnosticCapture() { set_diagnostic_sink(std::move(previous_)); }

std::vector<std::string> DiagnosticCapture::lines() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->lines;
}

std::vector<std::string> DiagnosticCapture::wait_for(std::size_t n,
                                                     std::chrono::milliseconds timeout) const {
    std::unique_lock lock(shared_->mutex);
    // The condition is tested before waiting, so lines already present return at once; on a
    // timeout the list may hold fewer than n.
    shared_->changed.wait_for(lock, timeout, [&] { return shared_->lines.size() >= n; });
    return shared_->lines;
}

}  // namespace orvane

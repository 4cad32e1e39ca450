// The one way out for the program's diagnostic lines: failures the user is
// not told of, each one Spanish line on standard output.
//
// Every line goes through `diagnostic`, which rate-limits repeats and hands
// what is left to the installed sink. The program installs the standard
// output writer (app/service/diagnostic_writer.h) at start; tests install a
// sink of their own to read the lines.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// Receives each whole line, without its line end. It is called from any
// thread, one call at a time, and must return promptly: it may never wait
// on the reader of the lines.
using DiagnosticSink = std::function<void(const std::string&)>;

// Writes `line` through the installed sink unless it is over its budget.
// Safe from any thread; never throws.
void diagnostic(const std::string& line);

// Decides which lines are written. Within each interval (from the first
// line after a quiet one) a given text is written at most `per_line` times
// and all texts together at most `total` times; the rest are counted, and
// once the interval is over one line per text says how many were left out.
// Not thread-safe: `diagnostic` serialises the calls.
class DiagnosticLimiter {
public:
    using Clock = std::chrono::steady_clock;
    struct Budget {
        Clock::duration interval = std::chrono::seconds(1);
        std::size_t per_line = 5;
        std::size_t total = 50;
    };

    DiagnosticLimiter() : DiagnosticLimiter(Budget{}) {}
    explicit DiagnosticLimiter(Budget budget) : budget_(budget) {}

    // The lines to write now for `line` seen at `now`: the summaries of an
    // interval that has ended, then the line itself unless over budget.
    std::vector<std::string> accept(const std::string& line, Clock::time_point now);
    // The summaries of the current interval if it has ended by `now`.
    std::vector<std::string> close_due(Clock::time_point now);
    // The summaries of the current interval, ended or not (at exit).
    std::vector<std::string> close_now();
    // When the current interval ends, if one is open.
    std::optional<Clock::time_point> interval_end() const;

private:
    struct Seen {
        std::size_t written = 0;
        std::size_t dropped = 0;
    };
    Budget budget_;
    std::optional<Clock::time_point> start_;
    std::map<std::string, Seen> seen_;  // only texts written this interval
    std::size_t written_ = 0;
    std::size_t dropped_other_ = 0;  // over the total, of texts not written
};

// The summary line for `count` lines of `text` left out.
std::string repeats_dropped_line(std::size_t count, const std::string& text);
// The summary line for `count` lines left out for their number alone.
std::string lines_dropped_line(std::size_t count);

// Installs `sink` for every later line, with a fresh limiter, and returns
// the sink it replaces. An empty sink stands for the plain writer used
// until another is installed, which writes each line to standard output
// as it comes (and so may wait on its reader).
DiagnosticSink set_diagnostic_sink(DiagnosticSink sink, DiagnosticLimiter::Budget budget = {});

// The summaries of an interval that has ended by `now` go to the sink;
// returns when the next interval ends, if one is open. The standard output
// writer calls it when that time comes, so a flood that stops is still
// reported.
std::optional<DiagnosticLimiter::Clock::time_point> flush_due_diagnostics(
    DiagnosticLimiter::Clock::time_point now);
// Sends the pending summaries to the sink at once (at exit).
void flush_all_diagnostics();

// For tests: lines go to a list of their own while this lives, then to the
// sink that was there before.
class DiagnosticCapture {
public:
    explicit DiagnosticCapture(DiagnosticLimiter::Budget budget = {});
    ~DiagnosticCapture();
    DiagnosticCapture(const DiagnosticCapture&) = delete;
    DiagnosticCapture& operator=(const DiagnosticCapture&) = delete;

    std::vector<std::string> lines() const;
    // Waits up to `timeout` for at least `n` lines; returns them all.
    std::vector<std::string> wait_for(std::size_t n, std::chrono::milliseconds timeout) const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    DiagnosticSink previous_;
};

}  // namespace orvane

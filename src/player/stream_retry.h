// What happens when the entry playing ends or fails, for a network stream
// that may only have lost its connection: a station whose server restarts
// or whose connection drops is opened again a few times, each wait twice
// the one before, before the list moves on. Only a stream that has played
// is tried again, and only one of no known length (a station, not a file
// served over the network), so a wrong address or a file that ends is
// never retried.
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <string_view>

namespace orvane::player {

// The waits before each new try, in order.
inline constexpr std::array<std::chrono::seconds, 5> STREAM_RETRY_DELAYS{
    std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(4),
    std::chrono::seconds(8), std::chrono::seconds(16)};

// The tries of the entry playing. The window tells it what happens and does
// what it answers; the waiting itself is the window's.
class StreamRetry {
public:
    struct Step {
        enum class Kind {
            retry,  // open the entry again after `delay`: try number `attempt`
            wait,   // a try is already waiting: nothing more to do
            end,    // the end-of-entry rule applies
        };
        Kind kind = Kind::end;
        std::chrono::seconds delay{0};
        int attempt = 0;

        friend bool operator==(const Step&, const Step&) = default;
    };

    // An entry starts at `location`: the tries of any other are forgotten.
    void start(std::string_view location);
    // The engine says the entry plays, knowing `length` of it (zero: none).
    // A try that plays has reconnected: a later drop starts the waits anew.
    void playing(std::chrono::milliseconds length);
    // The entry ended or failed.
    Step ended();
    // The wait is over and the entry is being opened again.
    void trying() { waiting_ = false; }
    // The user stopped or paused: no more tries for this entry until it
    // plays again.
    void cancel();

    bool waiting() const { return waiting_; }
    // Whether an end now would be tried again rather than end the entry.
    bool would_retry() const;
    // The location being tried.
    const std::string& location() const { return location_; }

private:
    std::string location_;
    bool network_ = false;
    bool played_ = false;
    bool length_known_ = false;
    bool waiting_ = false;
    int tries_ = 0;
};

// Whether a location is opened over the network (any address but a file://
// one).
bool is_network_location(std::string_view location);

// The diagnostic line of a try: which one, of the station named `name`,
// after how long, and why (`reason`: what ended the last try, or empty).
std::string retry_line(std::string_view name, const StreamRetry::Step& step,
                       std::string_view reason);
}  // namespace orvane::player

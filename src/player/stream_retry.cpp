/*
 * Decides whether a dropped stream is opened again, as a small state machine. start() clears
 * everything, playing() makes the entry eligible and refills its tries, and ended() answers with
 * the next wait or the end. Until trying(), cancel() or start() closes a wait, ended() answers
 * only "wait" and playing() is ignored.
 */
#include "player/stream_retry.h"

#include "app/ascii_case.h"
#include "player/intake.h"

namespace orvane::player {

bool is_network_location(std::string_view location) {
    return is_stream_address(location) && !starts_with_ascii_nocase(location, "file://");
}

void StreamRetry::start(std::string_view location) {
    *this = StreamRetry{};
    location_ = location;
    network_ = is_network_location(location);
}

void StreamRetry::playing(std::chrono::milliseconds length) {
    if (waiting_) return;  // a late word from before the drop
    played_ = true;
    // Once a length is known it stays known until start(); a later zero does not undo it.
    if (length > std::chrono::milliseconds::zero()) length_known_ = true;
    tries_ = 0;
}

bool StreamRetry::would_retry() const {
    return network_ && played_ && !length_known_ &&
           tries_ < static_cast<int>(STREAM_RETRY_DELAYS.size());
}

StreamRetry::Step StreamRetry::ended() {
    if (waiting_) return {Step::Kind::wait};
    if (!would_retry()) {
        played_ = false;
        tries_ = 0;
        return {Step::Kind::end};
    }
    waiting_ = true;
    // Read before the count goes up: with tries_ at 2 the delay is 4 s and the step is attempt 3.
    const auto delay = STREAM_RETRY_DELAYS[static_cast<std::size_t>(tries_)];
    ++tries_;
    return {Step::Kind::retry, delay, tries_};
}

void StreamRetry::cancel() {
    played_ = false;
    waiting_ = false;
    tries_ = 0;
}

std::string retry_line(std::string_view name, const StreamRetry::Step& step,
                       std::string_view reason) {
    std::string line = "Nuevo intento " + std::to_string(step.attempt) + " de " +
                       std::to_string(STREAM_RETRY_DELAYS.size()) + " de abrir ";
    line += name;
    line += " dentro de " + std::to_string(step.delay.count()) + " s: ";
    if (reason.empty()) {
        line += "se cortó la emisión";
    } else {
        line += reason;
    }
    return line;
}

}  // namespace orvane::player

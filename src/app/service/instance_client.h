// The launch side of the single-instance hand-off: finding out whether an
// instance already holds the instance port, and giving it our paths.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace orvane::app {

// How long a forward keeps its connection open for the running instance
// to take it. The instance tells its senders apart by their open sockets,
// so closing at once could get the message refused.
inline constexpr std::chrono::milliseconds FORWARD_WAIT{5000};

// True unless a fresh socket can be bound to 127.0.0.1 at the instance port
// and closed again: any socket failure is taken for another instance holding
// the port. Connections of an ended instance that are only waiting to
// expire do not count.
bool another_instance_running();

enum class ForwardOutcome {
    // Handed over, or nothing to hand over: the launch ends.
    Done,
    // The running instance refused this launch (another user's instance,
    // or one that could not tell whose launch it is): the launch goes on to
    // open its own window, which runs without a listener.
    Refused,
};

// Gives `args_absolute` to whatever listens on the instance port, as one
// hand-off message in one write (several, one connection each, in order,
// when they do not fit in one: build_handoff_messages), and waits for each
// to be closed before the next. The paths are
// sent only to a listener of this process's own user; to any other the
// launch sends nothing and only listens for a refusal. Nothing is sent when
// the list is empty. The connection is held at most `wait` (see
// FORWARD_WAIT). Every failure is ignored and counts as Done; a refusal
// counts as Refused only for the first message.
ForwardOutcome forward_paths(const std::vector<std::string>& args_absolute,
                             std::chrono::milliseconds wait = FORWARD_WAIT);

}  // namespace orvane::app

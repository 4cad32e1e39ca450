// The launch side of the single-instance hand-off: finding out whether an
// instance already holds the instance port, and giving it our paths.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace orvane::app {

// How long a forward keeps its connection open for the running instance
// to take it. The instance tells its senders apart by their open sockets,
// so closing at once would get the message refused; this outlasts the
// instance's read time-out, so one silent connection queued ahead of us
// does not cost our hand-off.
inline constexpr std::chrono::milliseconds FORWARD_WAIT{5000};

// True unless a fresh socket can be bound to 127.0.0.1 at the instance port
// (with no address sharing) and closed again: any socket failure is taken
// for another instance holding the port.
bool another_instance_running();

// Sends `args_absolute` to the instance port as one hand-off message in one
// write. Nothing is sent when the list is empty. Every failure is ignored.
void forward_paths(const std::vector<std::string>& args_absolute);

}  // namespace orvane::app

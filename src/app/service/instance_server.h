// The running instance's side of the single-instance hand-off: a listener
// on the instance port that turns each message into a path list for the
// window.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "app/constants.h"
#include "app/diagnostics.h"
#include "app/launch_gathering.h"
#include "app/service/loopback_socket.h"

namespace orvane::app {

// Called on the listener's thread with each non-empty path list and when
// its launch started and arrived (see LaunchGathering); the GUI passes one
// that posts them to its own thread.
using HandoffPost = std::function<void(std::vector<std::string>, LaunchStamp)>;
using orvane::DiagnosticSink;

// A connection that sends nothing for this long is given up.
inline constexpr std::chrono::milliseconds HANDOFF_READ_TIMEOUT{3000};
// The most connections served at once; a new one beyond it closes the
// oldest, so that silent connections cannot keep a launch out.
inline constexpr std::size_t MAX_OPEN_HANDOFF_CONNECTIONS = 256;

// Binds 127.0.0.1:port and listens there, so that the port is this
// launch's from the start: launches made together (a multi-selection the
// shell opens one process per file) then find it taken and hand over,
// instead of each opening a window. Nothing when the port is taken.
std::optional<LoopbackSocket> claim_instance_port(std::uint16_t port = INSTANCE_PORT);

// Starts the listener on a detached thread and returns at once. It binds
// 127.0.0.1:port (or serves `claimed`, a socket claim_instance_port gave)
// and serves its connections side by side, each read once, at
// most HANDOFF_MAX_BYTES, within `read_timeout`; a read that fills the limit
// loses its last piece (drop_cut_piece), with a diagnostic line. Each sender's owner is
// looked up as soon as its connection is accepted: a sender of another user,
// or one that cannot be named and sends something, is refused and answered
// with HANDOFF_REFUSED_REPLY. A failure of one connection ends that
// connection with the line "Error en el servidor de instancia: {e}" and the
// listener goes on; a failure of the listening socket (bind, listen, accept)
// writes the same line and ends the listener for good. A stop requested on
// `stop` (as the window's jobs are stopped when it goes) ends it at once:
// its connections and the listening socket are closed, the port is free
// again, and once it has seen the stop it posts nothing more.
void start_instance_server(HandoffPost post, DiagnosticSink diagnostic = orvane::diagnostic,
                           std::uint16_t port = INSTANCE_PORT,
                           std::chrono::milliseconds read_timeout = HANDOFF_READ_TIMEOUT,
                           std::optional<LoopbackSocket> claimed = std::nullopt,
                           std::stop_token stop = {});

}  // namespace orvane::app

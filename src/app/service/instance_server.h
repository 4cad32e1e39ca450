// The running instance's side of the single-instance hand-off: a listener
// on the instance port that turns each message into a path list for the
// window.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/constants.h"
#include "app/diagnostics.h"

namespace orvane::app {

// Called on the listener's thread with each non-empty path list; the GUI
// passes one that posts the list to its own thread.
using HandoffPost = std::function<void(std::vector<std::string>)>;
using orvane::DiagnosticSink;

// A connection that sends nothing for this long is given up.
inline constexpr std::chrono::milliseconds HANDOFF_READ_TIMEOUT{3000};

// Starts the listener on a detached thread and returns at once. It binds
// 127.0.0.1:port, then serves one connection at a time: only a peer of this
// process's own user is read, once, at most HANDOFF_MAX_BYTES. A failure of
// one connection ends that connection with the line
// "Error en el servidor de instancia: {e}" and the listener goes on; a
// failure of the listening socket (bind, listen, accept) writes the same
// line and ends the listener for good.
void start_instance_server(HandoffPost post, DiagnosticSink diagnostic = orvane::diagnostic,
                           std::uint16_t port = INSTANCE_PORT);

}  // namespace orvane::app

#include "app/service/instance_client.h"

#include "app/constants.h"
#include "app/handoff.h"
#include "app/service/loopback_socket.h"

namespace orvane::app {

bool another_instance_running() {
    try {
        LoopbackSocket probe = LoopbackSocket::open_tcp();
        probe.bind(INSTANCE_PORT);
        probe.close();
        return false;
    } catch (const platform::SystemError&) {
        return true;
    }
}

void forward_paths(const std::vector<std::string>& args_absolute) {
    if (args_absolute.empty()) return;
    const auto message = build_handoff_message(args_absolute);
    if (!message) return;
    try {
        LoopbackSocket conn = LoopbackSocket::open_tcp();
        conn.connect(INSTANCE_PORT);
        conn.send_once(*message);
        conn.shutdown_send();
        // Stay until the instance closes its end (it never replies).
        const auto deadline = std::chrono::steady_clock::now() + FORWARD_WAIT;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            conn.set_read_timeout(left);
            if (conn.receive_once(256).empty()) break;
        }
    } catch (const platform::SystemError&) {
        // The instance went, reset us or never answered: the launch ends
        // the same way whatever happened.
    }
}

}  // namespace orvane::app

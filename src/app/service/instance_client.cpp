#include "app/service/instance_client.h"

#include "app/constants.h"
#include "app/handoff.h"
#include "app/service/loopback_socket.h"

namespace orvane::app {

namespace {

// Whether the listener on the instance port is our own user's; a listener
// that cannot be named is nobody's we could trust with our paths.
bool listener_is_ours() {
    try {
        return platform::listener_is_same_user(INSTANCE_PORT);
    } catch (const platform::SystemError&) {
        return false;
    }
}

// Reads until the instance closes (it answers only a refusal) or the wait
// runs out; true when it said it refused us.
bool refused_by_instance(LoopbackSocket& conn, std::chrono::milliseconds wait) {
    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    try {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            conn.set_read_timeout(left);
            const std::string got = conn.receive_once(256);
            if (got.empty()) break;
            if (reply.size() < HANDOFF_REFUSED_REPLY.size()) reply += got;
        }
    } catch (const platform::SystemError&) {
        // Reset or silent to the end: whatever arrived before counts.
    }
    return reply.starts_with(HANDOFF_REFUSED_REPLY);
}

}  // namespace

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

ForwardOutcome forward_paths(const std::vector<std::string>& args_absolute,
                             std::chrono::milliseconds wait) {
    bool ours = listener_is_ours();
    if (ours && args_absolute.empty()) return ForwardOutcome::Done;
    const auto message = build_handoff_message(args_absolute);
    if (ours && !message) return ForwardOutcome::Done;
    try {
        LoopbackSocket conn = LoopbackSocket::open_tcp();
        conn.connect(INSTANCE_PORT);
        // Asked again now that we are connected: our connection went to the
        // listener that held the port at that moment, so a holder swapped
        // in after the first look cannot get the paths.
        if (ours) ours = listener_is_ours();
        if (ours) conn.send_once(*message);
        // The instance reads once, so it needs no end of stream; where the
        // system's connection table stops naming a half-closed sender
        // (Wine), the sending side stays open so the instance can tell who
        // we are.
        if (LoopbackSocket::half_close_keeps_peer_named()) conn.shutdown_send();
        // An instance that refuses us (another user's, or ours when it could
        // not tell who we are) says so, and then we open our own window; any
        // other holder of the port gets nothing and no window opens.
        if (refused_by_instance(conn, wait)) return ForwardOutcome::Refused;
    } catch (const platform::SystemError&) {
        // The instance went, reset us or never answered: the launch ends
        // the same way whatever happened.
    }
    return ForwardOutcome::Done;
}

}  // namespace orvane::app

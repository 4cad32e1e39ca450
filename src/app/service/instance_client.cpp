#include "app/service/instance_client.h"

#include <thread>

#include "app/constants.h"
#include "app/handoff.h"
#include "app/service/loopback_socket.h"

namespace orvane::app {

namespace {

// Whether the listener on the instance port is our own user's; a listener
// that cannot be named is nobody's we could trust with our paths.
bool listener_is_ours() {
    // A lookup that fails (the system's table busy or changing under a
    // flood of connections) is asked again a few times before the listener
    // is taken for nobody's.
    for (int attempt = 0;; ++attempt) {
        try {
            return platform::listener_is_same_user(INSTANCE_PORT);
        } catch (const platform::SystemError&) {
            if (attempt == 4) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

enum class Answer { Closed, Refused, Silent };

// Reads until the instance closes (it answers only a refusal) or the wait
// runs out.
Answer answer_of_instance(LoopbackSocket& conn, std::chrono::milliseconds wait) {
    std::string reply;
    bool closed = false;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    try {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            conn.set_read_timeout(left);
            const std::string got = conn.receive_once(256);
            if (got.empty()) {
                closed = true;
                break;
            }
            if (reply.size() < HANDOFF_REFUSED_REPLY.size()) reply += got;
        }
    } catch (const platform::SystemError&) {
        // A reset before the wait ran out is the instance's way of closing
        // once it has read; whatever arrived before counts.
        closed = std::chrono::steady_clock::now() < deadline;
    }
    if (reply.starts_with(HANDOFF_REFUSED_REPLY)) return Answer::Refused;
    return closed ? Answer::Closed : Answer::Silent;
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
    const auto messages = build_handoff_messages(args_absolute);
    if (ours && (!messages || messages->empty())) return ForwardOutcome::Done;
    // To any other listener one connection that sends nothing, only to learn
    // whether it refuses us.
    const std::size_t count = ours ? messages->size() : 1;
    for (std::size_t i = 0; i < count; ++i) {
        try {
            LoopbackSocket conn = LoopbackSocket::open_tcp();
            conn.connect(INSTANCE_PORT);
            // Asked again now that we are connected: our connection went to
            // the listener that held the port at that moment, so a holder
            // swapped in after the first look cannot get the paths.
            if (ours) ours = listener_is_ours();
            if (ours) conn.send_once((*messages)[i]);
            // The instance reads once, so it needs no end of stream; where
            // the system's connection table stops naming a half-closed
            // sender (Wine), the sending side stays open so the instance
            // can tell who we are.
            if (LoopbackSocket::half_close_keeps_peer_named()) {
                try {
                    conn.shutdown_send();
                } catch (const platform::SystemError&) {
                    // Already read and closed by a quick instance: the next
                    // message may go.
                    continue;
                }
            }
            // An instance that refuses us (another user's, or ours when it
            // could not tell who we are) says so, and then we open our own
            // window; any other holder of the port gets nothing and no
            // window opens. Each message waits for the instance to have read
            // the one before, so they arrive in order.
            const Answer answer = answer_of_instance(conn, wait);
            if (answer == Answer::Refused) return i == 0 ? ForwardOutcome::Refused : ForwardOutcome::Done;
            // Nobody read it: the rest would wait the same way.
            if (answer == Answer::Silent) return ForwardOutcome::Done;
        } catch (const platform::SystemError&) {
            // The instance went, reset us or never answered: the launch ends
            // the same way whatever happened.
            return ForwardOutcome::Done;
        }
        if (!ours) break;
    }
    return ForwardOutcome::Done;
}

}  // namespace orvane::app

#include "app/service/instance_server.h"

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "app/handoff.h"
#include "app/service/loopback_socket.h"
#include "platform/platform.h"

namespace orvane::app {

namespace {

using Clock = std::chrono::steady_clock;

enum class Sender { Own, OtherUser, Unknown };

struct Connection {
    LoopbackSocket socket;
    Sender sender = Sender::Unknown;
    std::string unknown_reason;  // why the sender could not be named
    Clock::time_point deadline;
    // Told it was refused; waiting for the sender to close first, so that
    // the reply is not cut off by a reset and no closing connection is left
    // on the instance port.
    bool refused = false;
};

// Serves every open connection side by side from one thread: a connection
// that sends nothing only ever waits for its own time-out, while any other
// is read as soon as its bytes arrive.
class Listener {
public:
    Listener(const HandoffPost& post, const DiagnosticSink& diagnostic,
             std::chrono::milliseconds read_timeout)
        : post_(post), diagnostic_(diagnostic), read_timeout_(read_timeout) {}

    // Returns only by throwing: a failure of the listening socket.
    [[noreturn]] void run(std::uint16_t port) {
        LoopbackSocket listener = LoopbackSocket::open_tcp();
        listener.bind(port);
        // Room for a burst of connections while senders are looked up: a
        // full queue makes the system drop a launch's connection attempt,
        // which it retries only a second or more later.
        listener.listen(LISTEN_BACKLOG);
        listener.set_nonblocking();
        for (;;) {
            std::vector<const LoopbackSocket*> watched{&listener};
            for (const Connection& c : open_) watched.push_back(&c.socket);
            const std::vector<bool> ready = LoopbackSocket::wait_readable(watched, time_to_next_deadline());
            // Connections first, by position, before new ones change the list.
            std::vector<bool> done(open_.size(), false);
            for (std::size_t i = 0; i < open_.size(); ++i) {
                if (ready[i + 1]) done[i] = serve(open_[i]);
            }
            const auto now = Clock::now();
            for (std::size_t i = 0; i < open_.size(); ++i) {
                if (!done[i] && open_[i].deadline <= now) {
                    if (!open_[i].refused) report("recv: la conexión no envió nada a tiempo");
                    done[i] = true;
                }
            }
            std::size_t kept = 0;
            for (std::size_t i = 0; i < open_.size(); ++i) {
                // Closed with a reset, unless serve() closed it already.
                if (done[i]) open_[i].socket.abort();
                else open_[kept++] = std::move(open_[i]);
            }
            open_.resize(kept);
            if (ready[0]) take_waiting(listener);
        }
    }

private:
    void report(const std::string& what) const {
        diagnostic_(std::string("Error en el servidor de instancia: ") + what);
    }

    std::chrono::milliseconds time_to_next_deadline() const {
        if (open_.empty()) return std::chrono::milliseconds(-1);
        auto next = open_.front().deadline;
        for (const Connection& c : open_) next = std::min(next, c.deadline);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
        return std::max(left, std::chrono::milliseconds(0));
    }

    // Takes every connection the system holds for us. Each sender is named
    // at once: one that writes its message and closes straight away can
    // only be named while its socket still exists.
    void take_waiting(LoopbackSocket& listener) {
        for (;;) {
            Connection c;
            try {
                c.socket = listener.accept_waiting();
            } catch (const ConnectionError& e) {
                report(e.what());
                continue;
            }
            if (!c.socket) return;
            name_sender(c);
            c.deadline = Clock::now() + read_timeout_;
            if (open_.size() >= MAX_OPEN_HANDOFF_CONNECTIONS) {
                // The oldest has had the longest to speak; a flood of
                // silent connections must not shut out the next launch.
                report("se cerró una conexión sin leerla: demasiadas conexiones abiertas");
                open_.front().socket.abort();
                open_.erase(open_.begin());
            }
            // Another user's launch must not steer this user's player; it
            // is told so at once, whatever it sends.
            if (c.sender == Sender::OtherUser) refuse(c, OTHER_USER_REFUSAL);
            open_.push_back(std::move(c));
        }
    }

    // Names the user behind `c`, or keeps why that cannot be done. Asked at
    // accept, and once more when a sender that could not be named then
    // speaks: the system's connection table may list a connection only a
    // moment after it was made (so Wine does).
    static void name_sender(Connection& c) {
        try {
            c.sender = platform::peer_is_same_user(c.socket.handle()) ? Sender::Own
                                                                      : Sender::OtherUser;
        } catch (const platform::SystemError& e) {
            c.unknown_reason = e.what();
        }
    }

    void refuse(Connection& c, const std::string& why) {
        report(why);
        c.refused = true;
        c.deadline = Clock::now() + REFUSED_CLOSE_WAIT;
        try {
            c.socket.send_once(HANDOFF_REFUSED_REPLY);
        } catch (const platform::SystemError&) {
            // The sender has gone; there is nobody left to tell.
        }
    }

    // Handles what arrived on `c`; true when the connection is finished.
    bool serve(Connection& c) {
        try {
            const std::string message = c.socket.receive_once(HANDOFF_MAX_BYTES);
            if (c.refused) {
                if (!message.empty()) return false;  // discarded; waiting for the close
                c.socket.close();
                return true;
            }
            // A connection that closed without a word is simply ignored.
            if (message.empty()) return true;
            if (c.sender == Sender::Unknown) name_sender(c);
            if (c.sender == Sender::OtherUser) {
                refuse(c, OTHER_USER_REFUSAL);
                return false;
            }
            if (c.sender == Sender::Unknown) {
                // One that sent something from a sender we still cannot name
                // is refused unread.
                refuse(c, c.unknown_reason);
                return false;
            }
            std::vector<std::string> paths = decode_handoff_message(message);
            if (!paths.empty()) post_(std::move(paths));
        } catch (const std::exception& e) {
            if (!c.refused) report(e.what());
        }
        return true;
    }

    static constexpr std::chrono::milliseconds REFUSED_CLOSE_WAIT{1000};
    static constexpr const char* OTHER_USER_REFUSAL =
        "conexión rechazada: el remitente es de otro usuario";
    static constexpr int LISTEN_BACKLOG = 128;

    const HandoffPost& post_;
    const DiagnosticSink& diagnostic_;
    const std::chrono::milliseconds read_timeout_;
    std::vector<Connection> open_;  // in the order they were accepted
};

void server_thread(const HandoffPost& post, const DiagnosticSink& diagnostic, std::uint16_t port,
                   std::chrono::milliseconds read_timeout) {
    try {
        Listener(post, diagnostic, read_timeout).run(port);
    } catch (const std::exception& e) {
        diagnostic(std::string("Error en el servidor de instancia: ") + e.what());
    }
}

}  // namespace

void start_instance_server(HandoffPost post, DiagnosticSink diagnostic, std::uint16_t port,
                           std::chrono::milliseconds read_timeout) {
    if (!diagnostic) diagnostic = orvane::diagnostic;
    try {
        std::thread([post = std::move(post), diagnostic, port, read_timeout] {
            server_thread(post, diagnostic, port, read_timeout);
        }).detach();
    } catch (const std::system_error& e) {
        diagnostic(std::string("Error en el servidor de instancia: ") + e.what());
    }
}

}  // namespace orvane::app

#include "app/service/instance_server.h"

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>
#include <stop_token>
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

    // Returns once `stop` is requested, closing every connection and the
    // listening socket; else only by throwing: a failure of the listening
    // socket.
    void run(LoopbackSocket listener, std::stop_token stop) {
        listener.set_nonblocking();
        // The wait below has no time limit while nothing is open, so a stop
        // wakes it by connecting to the listener; the connection is one of
        // this user's and is closed unread with the rest.
        // The knocking socket stays open until the listener has returned (the
        // callback is over once `wake` is gone), so a connection still being
        // made when the call returns is made all the same.
        const std::uint16_t port = listener.local_port();
        std::optional<LoopbackSocket> knock;
        const std::stop_callback wake(stop, [port, &knock] { knock = knock_on(port); });
        while (!stop.stop_requested()) {
            std::vector<const LoopbackSocket*> watched{&listener};
            for (const Connection& c : open_) watched.push_back(&c.socket);
            for (const Connection& c : refused_) watched.push_back(&c.socket);
            const std::vector<bool> ready = LoopbackSocket::wait_readable(watched, time_to_next_deadline());
            // Connections first, by position, before new ones change the lists.
            const std::size_t open_count = open_.size();
            std::vector<Connection> newly_refused = serve_ready(open_, ready, 1);
            serve_ready(refused_, ready, 1 + open_count);
            for (Connection& c : newly_refused) keep_refused(std::move(c));
            if (stop.stop_requested()) return;
            if (ready[0]) take_waiting(listener);
        }
    }

private:
    // A connection to the listener, started without waiting for it to be
    // made. Nothing when not even that could be done: a listener that
    // cannot be reached, or whose queue is full, is busy anyway and sees the
    // stop at its next round.
    static std::optional<LoopbackSocket> knock_on(std::uint16_t port) noexcept {
        try {
            LoopbackSocket knock = LoopbackSocket::open_tcp();
            knock.set_nonblocking();
            try {
                knock.connect(port);
            } catch (const platform::SystemError&) {
                // Still being made (a non-blocking connect says so), or refused.
            }
            return knock;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    void report(const std::string& what) const {
        diagnostic_(std::string("Error en el servidor de instancia: ") + what);
    }

    std::chrono::milliseconds time_to_next_deadline() const {
        if (open_.empty() && refused_.empty()) return std::chrono::milliseconds(-1);
        auto next = Clock::time_point::max();
        for (const Connection& c : open_) next = std::min(next, c.deadline);
        for (const Connection& c : refused_) next = std::min(next, c.deadline);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
        return std::max(left, std::chrono::milliseconds(0));
    }

    // Takes the connections the system holds for us, at most a batch of
    // them before the open ones are served again, so that a flood of new
    // connections cannot keep a launch that has sent from being read. Each
    // sender is named at once: one that writes its message and closes
    // straight away can only be named while its socket still exists.
    void take_waiting(LoopbackSocket& listener) {
        for (std::size_t taken = 0; taken < ACCEPT_BATCH; ++taken) {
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
            // Another user's launch must not steer this user's player; it
            // is told so at once, whatever it sends.
            if (c.sender == Sender::OtherUser) {
                refuse(c, OTHER_USER_REFUSAL);
                keep_refused(std::move(c));
                continue;
            }
            if (open_.size() >= MAX_OPEN_HANDOFF_CONNECTIONS && !make_room(c)) {
                c.socket.abort();
                continue;
            }
            open_.push_back(std::move(c));
        }
    }

    // Handles every connection of `list` that `ready` (from `first` on)
    // marks, then closes the finished and the timed-out ones. Returns those
    // refused just now, taken out of `list`.
    std::vector<Connection> serve_ready(std::vector<Connection>& list, const std::vector<bool>& ready,
                                        std::size_t first) {
        std::vector<Connection> refused;
        std::vector<bool> done(list.size(), false);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (ready[first + i]) done[i] = serve(list[i]);
        }
        const auto now = Clock::now();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!done[i] && list[i].deadline <= now) {
                if (!list[i].refused) report("recv: la conexión no envió nada a tiempo");
                done[i] = true;
            }
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Closed with a reset, unless serve() closed it already.
            if (done[i]) list[i].socket.abort();
            else if (list[i].refused && &list != &refused_) refused.push_back(std::move(list[i]));
            else list[kept++] = std::move(list[i]);
        }
        list.resize(kept);
        return refused;
    }

    // The bound is full and `incoming` waits to join: one connection goes,
    // so that the next launch gets in. Senders that could not be named go
    // first, the oldest of them, and an unnamed newcomer goes rather than
    // one of this user's; only when all are this user's does the oldest of
    // those go. Another user's connections are never in this list, so their
    // flood cannot push a launch of this user out. False when the newcomer
    // itself is the one to go.
    bool make_room(const Connection& incoming) {
        report("se cerró una conexión sin leerla: demasiadas conexiones abiertas");
        auto victim = std::find_if(open_.begin(), open_.end(),
                                   [](const Connection& c) { return c.sender == Sender::Unknown; });
        if (victim == open_.end()) {
            if (incoming.sender == Sender::Unknown) return false;
            victim = open_.begin();
        }
        victim->socket.abort();
        open_.erase(victim);
        return true;
    }

    // A refused sender waits for its own close beside the others, in a
    // bound of its own: past it the oldest is closed without more waiting.
    void keep_refused(Connection c) {
        if (refused_.size() >= MAX_REFUSED_WAITING) {
            refused_.front().socket.abort();
            refused_.erase(refused_.begin());
        }
        refused_.push_back(std::move(c));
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
            if (c.sender != Sender::Own) {
                // Another user's, or one that sent something from a sender
                // we still cannot name: refused unread, and moved out of
                // the bound of the connections that may still hand over.
                refuse(c, c.sender == Sender::OtherUser ? OTHER_USER_REFUSAL : c.unknown_reason);
                return false;
            }
            bool cut = false;
            const std::string_view whole = drop_cut_piece(message, cut);
            const LaunchStamp stamp{Clock::now(), platform::peer_process_started(c.socket.handle()),
                                    continues_handoff(whole)};
            if (cut) report("la entrega llenó el límite de " + std::to_string(HANDOFF_MAX_BYTES) +
                            " bytes: se descarta su última ruta, que pudo quedar cortada");
            std::vector<std::string> paths = decode_handoff_message(whole);
            if (!paths.empty()) post_(std::move(paths), stamp);
        } catch (const std::exception& e) {
            if (!c.refused) report(e.what());
        }
        return true;
    }

    static constexpr std::chrono::milliseconds REFUSED_CLOSE_WAIT{1000};
    static constexpr const char* OTHER_USER_REFUSAL =
        "conexión rechazada: el remitente es de otro usuario";
    // Refused senders kept waiting for their close; beside the open bound
    // this stays well inside a process's usual 1,024 descriptors.
    static constexpr std::size_t MAX_REFUSED_WAITING = 256;
    static constexpr std::size_t ACCEPT_BATCH = 64;

    const HandoffPost& post_;
    const DiagnosticSink& diagnostic_;
    const std::chrono::milliseconds read_timeout_;
    std::vector<Connection> open_;  // in the order they were accepted
    // Told they were refused, waiting for the sender's close.
    std::vector<Connection> refused_;
};

// Room for a burst of connections while senders are looked up: a full queue
// makes the system drop a launch's connection attempt, which it retries only
// a second or more later.
constexpr int LISTEN_BACKLOG = 128;

LoopbackSocket listen_on(std::uint16_t port) {
    LoopbackSocket listener = LoopbackSocket::open_tcp();
    listener.bind(port);
    listener.listen(LISTEN_BACKLOG);
    return listener;
}

void server_thread(const HandoffPost& post, const DiagnosticSink& diagnostic, std::uint16_t port,
                   std::chrono::milliseconds read_timeout, std::optional<LoopbackSocket>& claimed,
                   std::stop_token stop) {
    try {
        Listener(post, diagnostic, read_timeout)
            .run(claimed ? std::move(*claimed) : listen_on(port), std::move(stop));
    } catch (const std::exception& e) {
        diagnostic(std::string("Error en el servidor de instancia: ") + e.what());
    }
}

}  // namespace

std::optional<LoopbackSocket> claim_instance_port(std::uint16_t port) {
    try {
        return listen_on(port);
    } catch (const platform::SystemError&) {
        return std::nullopt;
    }
}

void start_instance_server(HandoffPost post, DiagnosticSink diagnostic, std::uint16_t port,
                           std::chrono::milliseconds read_timeout,
                           std::optional<LoopbackSocket> claimed, std::stop_token stop) {
    if (!diagnostic) diagnostic = orvane::diagnostic;
    try {
        std::thread([post = std::move(post), diagnostic, port, read_timeout,
                     claimed = std::move(claimed), stop = std::move(stop)]() mutable {
            server_thread(post, diagnostic, port, read_timeout, claimed, std::move(stop));
        }).detach();
    } catch (const std::system_error& e) {
        diagnostic(std::string("Error en el servidor de instancia: ") + e.what());
    }
}

}  // namespace orvane::app

#include "app/service/instance_server.h"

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

void serve_connection(LoopbackSocket& conn, const HandoffPost& post) {
    // Another user's launch must not steer this user's player.
    bool same_user = false;
    std::string unknown_owner;
    try {
        same_user = platform::peer_is_same_user(conn.handle());
    } catch (const platform::SystemError& e) {
        unknown_owner = e.what();
    }
    if (!same_user && unknown_owner.empty()) {
        throw ConnectionError("conexión rechazada: el remitente es de otro usuario");
    }
    conn.set_read_timeout(HANDOFF_READ_TIMEOUT);
    const std::string message = conn.receive_once(HANDOFF_MAX_BYTES);
    if (!same_user) {
        // A connection that closed without a word is simply ignored; one that
        // sent something from a sender we cannot name is refused unread.
        if (message.empty()) return;
        throw ConnectionError(unknown_owner);
    }
    std::vector<std::string> paths = decode_handoff_message(message);
    if (!paths.empty()) post(std::move(paths));
}

void server_thread(const HandoffPost& post, const DiagnosticSink& diagnostic, std::uint16_t port) {
    const auto report = [&](const std::exception& e) {
        diagnostic(std::string("Error en el servidor de instancia: ") + e.what());
    };
    try {
        LoopbackSocket listener = LoopbackSocket::open_tcp();
        listener.bind(port);
        listener.listen(5);
        for (;;) {
            LoopbackSocket conn;
            try {
                conn = listener.accept();
            } catch (const ConnectionError& e) {
                report(e);
                continue;
            }
            try {
                serve_connection(conn, post);
            } catch (const std::exception& e) {
                report(e);
            }
            // Closed with a reset, so that no closing connection is left on
            // the instance port to keep the next run from binding it.
            conn.abort();
        }
    } catch (const std::exception& e) {
        report(e);
    }
}

}  // namespace

void start_instance_server(HandoffPost post, DiagnosticSink diagnostic, std::uint16_t port) {
    if (!diagnostic) diagnostic = orvane::diagnostic;
    try {
        std::thread([post = std::move(post), diagnostic, port] {
            server_thread(post, diagnostic, port);
        }).detach();
    } catch (const std::system_error& e) {
        diagnostic(std::string("Error en el servidor de instancia: ") + e.what());
    }
}

}  // namespace orvane::app

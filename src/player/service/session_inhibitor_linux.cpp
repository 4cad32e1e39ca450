// The hold on the screen saver and sleep on a Linux desktop, over the
// session bus: org.freedesktop.ScreenSaver keeps the screen on while a video
// plays, and GNOME's session manager, where there is one, is told to keep
// the system awake (and idle off, for a video). The engine's own hold is
// turned off (player/gui/program_engine.cpp), so this is the only one.
#include <gio/gio.h>

#include <memory>
#include <string>
#include <utility>

#include "app/diagnostics.h"
#include "player/mpris_rules.h"
#include "player/service/desktop_services.h"

namespace orvane::player {

namespace {

// One service that can hold something off, and what it holds now.
struct Holder {
    const char* service;
    const char* path;
    const char* interface;
    const char* release_method;
    // The flags asked for and those the held cookie stands for (0: none).
    unsigned wanted = 0;
    unsigned held = 0;
    guint32 cookie = 0;
    bool pending = false;  // an Inhibit call awaits its reply
    bool absent = false;   // not on this bus: never asked again
    bool reported = false;
};

// GNOME's flags: suspending the system, and the session going idle (which
// blanks the screen).
constexpr unsigned SUSPEND = 4;
constexpr unsigned IDLE = 8;
// The screen saver's hold has no flags: held or not.
constexpr unsigned HELD = 1;

// Lives as long as the inhibitor or an unanswered call, whichever is
// longer: a reply that comes after the window closed still finds it and
// gives its cookie back.
struct State {
    GDBusConnection* connection = nullptr;
    GCancellable* connecting = g_cancellable_new();
    bool closing = false;
    Holder screen_saver{"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                        "org.freedesktop.ScreenSaver", "UnInhibit"};
    Holder session{"org.gnome.SessionManager", "/org/gnome/SessionManager",
                   "org.gnome.SessionManager", "Uninhibit"};

    ~State() {
        g_cancellable_cancel(connecting);
        g_object_unref(connecting);
        if (connection) g_object_unref(connection);
    }
};

struct Call {
    std::shared_ptr<State> state;
    Holder* holder;
    unsigned flags;
};

bool service_missing(const GError* error) {
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE);
}

void report(Holder& holder, const GError* error) {
    if (holder.reported) return;
    holder.reported = true;
    orvane::diagnostic(std::string("No se pudo evitar el salvapantallas (") + holder.service +
                       "): " + error->message);
}

void update_hold(const std::shared_ptr<State>& state, Holder& holder);

void inhibited(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Call> call(static_cast<Call*>(data));
    Holder& holder = *call->holder;
    holder.pending = false;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply) {
        g_variant_get(reply, "(u)", &holder.cookie);
        g_variant_unref(reply);
        holder.held = call->flags;
    } else {
        if (service_missing(error)) {
            holder.absent = true;
        } else {
            report(holder, error);
        }
        g_error_free(error);
    }
    // What is wanted may have changed while the call was out (the window
    // may even have closed).
    update_hold(call->state, holder);
}

void update_hold(const std::shared_ptr<State>& state, Holder& holder) {
    if (!state->connection || holder.pending || holder.absent) return;
    const unsigned wanted = state->closing ? 0 : holder.wanted;
    if (holder.held == wanted) return;
    if (holder.held != 0) {
        g_dbus_connection_call(state->connection, holder.service, holder.path, holder.interface,
                               holder.release_method, g_variant_new("(u)", holder.cookie), nullptr,
                               G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
        holder.held = 0;
        holder.cookie = 0;
    }
    if (wanted == 0) return;
    const bool video = &holder == &state->screen_saver || (wanted & IDLE) != 0;
    const char* reason = video ? "Reproduciendo vídeo" : "Reproduciendo audio";
    GVariant* args =
        &holder == &state->screen_saver
            ? g_variant_new("(ss)", std::string(mpris::IDENTITY).c_str(), reason)
            : g_variant_new("(susu)", std::string(mpris::DESKTOP_ENTRY).c_str(), 0u, reason, wanted);
    holder.pending = true;
    g_dbus_connection_call(state->connection, holder.service, holder.path, holder.interface,
                           "Inhibit", args, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                           -1, nullptr, &inhibited, new Call{state, &holder, wanted});
}

void connected(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::shared_ptr<State>> state(static_cast<std::shared_ptr<State>*>(data));
    GError* error = nullptr;
    GDBusConnection* connection = g_bus_get_finish(result, &error);
    if (!connection) {
        // No session bus (or the window closed first): nothing to hold.
        g_error_free(error);
        return;
    }
    (*state)->connection = connection;
    update_hold(*state, (*state)->screen_saver);
    update_hold(*state, (*state)->session);
}

class SessionInhibitor final : public NowPlayingListener {
public:
    SessionInhibitor() : state_(std::make_shared<State>()) {
        g_bus_get(G_BUS_TYPE_SESSION, state_->connecting, &connected,
                  new std::shared_ptr<State>(state_));
    }

    ~SessionInhibitor() override {
        state_->closing = true;
        g_cancellable_cancel(state_->connecting);
        // The process may end right after the window: what is held is given
        // back before this returns, not left to the bus to notice.
        for (Holder* holder : {&state_->screen_saver, &state_->session}) {
            if (!state_->connection || holder->held == 0) continue;
            GVariant* reply = g_dbus_connection_call_sync(
                state_->connection, holder->service, holder->path, holder->interface,
                holder->release_method, g_variant_new("(u)", holder->cookie), nullptr,
                G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, nullptr);
            if (reply) g_variant_unref(reply);
            holder->held = 0;
        }
    }

    void publish(const NowPlaying& now) override {
        const PowerHold hold = power_hold_for(now);
        state_->screen_saver.wanted = hold == PowerHold::screen ? HELD : 0;
        state_->session.wanted =
            hold == PowerHold::screen ? SUSPEND | IDLE : hold == PowerHold::system ? SUSPEND : 0;
        update_hold(state_, state_->screen_saver);
        update_hold(state_, state_->session);
    }

private:
    std::shared_ptr<State> state_;
};

}  // namespace

std::unique_ptr<NowPlayingListener> start_session_inhibitor() {
    return std::make_unique<SessionInhibitor>();
}

}  // namespace orvane::player

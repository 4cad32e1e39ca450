// The player as an MPRIS 2 player on the session bus (org.mpris.MediaPlayer2
// and org.mpris.MediaPlayer2.Player), so the desktop's media controls, its
// media keys and tools such as playerctl show and drive it.
#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "app/diagnostics.h"
#include "app/utf8.h"
#include "player/mpris_rules.h"
#include "player/service/desktop_services.h"

namespace orvane::player {

namespace {

namespace mpris = orvane::player::mpris;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr const char* ROOT_INTERFACE = "org.mpris.MediaPlayer2";
constexpr const char* PLAYER_INTERFACE = "org.mpris.MediaPlayer2.Player";

// GDBus checks calls against this text before they reach the handlers: argument types must match,
// and only properties marked readwrite arrive at on_set. The order and number of the interfaces
// matter as well, since registered() uses their position as the index into objects_, which has two
// places.
constexpr const char* INTROSPECTION = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/>
      <arg direction="in" name="Position" type="x"/>
    </method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

// A seek is told apart from playback going on by a jump of more than this
// between where the last word put the media and where it is now.
constexpr milliseconds SEEK_JUMP{1000};

// MPRIS counts time in microseconds, the player in milliseconds: 1500 ms goes out as 1500000.
gint64 in_microseconds(milliseconds time) {
    return std::chrono::duration_cast<microseconds>(time).count();
}

// A GVariant string must be valid UTF-8, which a file name or a media tag need not be, so invalid
// bytes are dropped first. The result is a floating reference that the container it is put in
// takes over.
GVariant* text(const std::string& value) {
    return g_variant_new_string(orvane::drop_invalid_utf8(value).c_str());
}

// Builds the whole dictionary each time, because a changed property is sent with its full new
// value. The track id is there even when nothing plays (track 0); title, address and length need a
// real track.
GVariant* metadata(const NowPlaying& now) {
    GVariantBuilder dict;
    g_variant_builder_init(&dict, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&dict, "{sv}", "mpris:trackid",
                          g_variant_new_object_path(mpris::track_id(now.track).c_str()));
    if (now.track != 0) {
        g_variant_builder_add(&dict, "{sv}", "xesam:title", text(now.title));
        g_variant_builder_add(&dict, "{sv}", "xesam:url", text(mpris::url_for(now.location)));
        // A length of zero is left out, so clients see no length instead of a track that lasts no
        // time.
        if (now.length > milliseconds::zero()) {
            g_variant_builder_add(&dict, "{sv}", "mpris:length",
                                  g_variant_new_int64(in_microseconds(now.length)));
        }
    }
    return g_variant_builder_end(&dict);
}

// One player on the bus. GDBus calls come in through the static functions, which get the object
// back from their user data, and go out as commands through commands_; publish() brings the
// resulting state back, keeps it in now_ and signals the differences. Property reads are answered
// from now_, except Position, which is asked for live. The static functions hold a plain pointer
// to this object, so it must not be moved.
class MprisPlayer final : public NowPlayingListener {
public:
    MprisPlayer(MediaCommandSink commands, PositionSource position)
        : commands_(std::move(commands)), position_(std::move(position)) {
        GError* error = nullptr;
        // The description has to be parsed before a name is asked for, since registered() walks
        // node_. If parsing fails, owner_ stays 0 and connection_ null: publish() then only stores
        // the state and the destructor has just the members to release.
        node_ = g_dbus_node_info_new_for_xml(INTROSPECTION, &error);
        if (!node_) {
            orvane::diagnostic(std::string("Error en los controles multimedia del escritorio: ") +
                               error->message);
            g_error_free(error);
            return;
        }
        own(std::string(mpris::BUS_NAME));
    }

    ~MprisPlayer() override {
        // The name goes first, so that the player leaves the bus under its name before its objects
        // are taken down.
        if (owner_ != 0) g_bus_unown_name(owner_);
        unregister();
        if (node_) g_dbus_node_info_unref(node_);
    }

    void publish(const NowPlaying& now) override {
        const auto at = std::chrono::steady_clock::now();
        // The state is stored before the connection is checked. What is published while the bus is
        // still being reached is therefore not signalled, but a client that reads the properties
        // later gets it.
        const NowPlaying before = std::exchange(now_, now);
        const auto before_at = std::exchange(now_at_, at);
        if (!connection_) return;

        GVariantBuilder changed;
        g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
        bool any = false;
        const auto add = [&](const char* name, GVariant* value) {
            g_variant_builder_add(&changed, "{sv}", name, value);
            any = true;
        };
        if (now.status != before.status) {
            add("PlaybackStatus", g_variant_new_string(mpris::status_text(now.status).data()));
        }
        if (now.track != before.track || now.title != before.title ||
            now.location != before.location || now.length != before.length) {
            add("Metadata", metadata(now));
        }
        // The whole percentages are compared, not the fractions sent: a change from 70 to 75 goes
        // out as 0.75.
        if (now.volume != before.volume) add("Volume", g_variant_new_double(now.volume / 100.0));
        if (now.can_go_next != before.can_go_next) add("CanGoNext", g_variant_new_boolean(now.can_go_next));
        if (now.can_go_previous != before.can_go_previous) {
            add("CanGoPrevious", g_variant_new_boolean(now.can_go_previous));
        }
        if (now.can_play != before.can_play) add("CanPlay", g_variant_new_boolean(now.can_play));
        // CanPause follows from there being a track at all. Going from track 0 to 1 sends true,
        // while going from track 1 to 2 sends nothing.
        if ((now.track != 0) != (before.track != 0)) add("CanPause", g_variant_new_boolean(now.track != 0));
        if (now.can_seek != before.can_seek) add("CanSeek", g_variant_new_boolean(now.can_seek));
        // The builder must be used up on both paths: g_variant_new ends it when there is something
        // to send, otherwise it has to be cleared to free what it holds. The null for "as" is an
        // empty list of invalidated names, as each change travels with its value.
        if (any) {
            emit("org.freedesktop.DBus.Properties", "PropertiesChanged",
                 g_variant_new("(sa{sv}as)", PLAYER_INTERFACE, &changed, nullptr));
        } else {
            g_variant_builder_clear(&changed);
        }

        // Position is not sent with the other properties: a seek is
        // announced by Seeked.
        if (now.track != 0 && now.track == before.track) {
            // Works out where the media would be without a seek. Last told 10000 ms while playing
            // and told again 4 s later, it is expected at 14000: a position of 14300 is a jump of
            // 300 and stays silent, 45000 is a jump of 31000 and sends Seeked. While paused the
            // time gone by is not added, so the expected position stays at 10000.
            milliseconds expected = before.position;
            if (before.status == PlaybackStatus::playing) {
                expected += std::chrono::duration_cast<milliseconds>(at - before_at);
            }
            const milliseconds jump = now.position - expected;
            if (jump > SEEK_JUMP || jump < -SEEK_JUMP) {
                emit(PLAYER_INTERFACE, "Seeked",
                     g_variant_new("(x)", static_cast<gint64>(in_microseconds(now.position))));
            }
        }
    }

private:
    // Asks for the name and returns at once; the answer comes through the callbacks. Without
    // queueing, a name already taken is reported to on_lost straight away instead of being waited
    // for. bus_name_ is kept so that lost() can tell which name was refused.
    void own(const std::string& name) {
        bus_name_ = name;
        owner_ = g_bus_own_name(G_BUS_TYPE_SESSION, name.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                &MprisPlayer::on_bus, nullptr, &MprisPlayer::on_lost, this, nullptr);
    }

    static void on_bus(GDBusConnection* connection, const gchar*, gpointer self) {
        static_cast<MprisPlayer*>(self)->registered(connection);
    }

    // Runs when the bus is reached but before the name is requested, so the objects are already in
    // place when clients see the name appear. It runs again for each name that own() asks for.
    void registered(GDBusConnection* connection) {
        static const GDBusInterfaceVTable vtable = {&MprisPlayer::on_call, &MprisPlayer::on_get,
                                                    &MprisPlayer::on_set, {}};
        unregister();
        for (GDBusInterfaceInfo** info = node_->interfaces; *info; ++info) {
            GError* error = nullptr;
            const guint id = g_dbus_connection_register_object(
                connection, std::string(mpris::OBJECT_PATH).c_str(), *info, &vtable, this, nullptr,
                &error);
            if (id == 0) {
                orvane::diagnostic(std::string("Error en los controles multimedia del escritorio: ") +
                                   error->message);
                g_error_free(error);
                unregister();
                return;
            }
            // The distance from the first interface is the index: 0 for the root interface, 1 for
            // the player interface.
            objects_[info - node_->interfaces] = id;
        }
        // Set only once both interfaces are registered, because a non-null connection_ is what
        // lets publish() emit. The reference is our own and unregister() gives it back.
        connection_ = G_DBUS_CONNECTION(g_object_ref(connection));
    }

    void unregister() {
        if (!connection_) return;
        for (guint& id : objects_) {
            if (id != 0) g_dbus_connection_unregister_object(connection_, id);
            id = 0;
        }
        // Gives back the reference taken in registered(). With connection_ null, publish() goes on
        // storing the state but emits nothing.
        g_object_unref(connection_);
        connection_ = nullptr;
    }

    static void on_lost(GDBusConnection* connection, const gchar*, gpointer self) {
        static_cast<MprisPlayer*>(self)->lost(connection);
    }

    void lost(GDBusConnection* connection) {
        // No session bus at all: nothing to show the player to.
        if (!connection) return;
        // The objects come down here and go up again through on_bus once the next name is asked
        // for.
        unregister();
        // The name is another window's (another instance in the same
        // session): this one goes on as an instance of its own, as MPRIS
        // names them.
        const std::string own_instance =
            std::string(mpris::BUS_NAME) + ".instance" + std::to_string(::getpid());
        // Ends the retries after one step. With process id 4321 the first loss leads to a request
        // for the name ending in ".instance4321"; if that is lost too, the names match and no
        // other is tried.
        if (bus_name_ == own_instance) return;
        g_bus_unown_name(owner_);
        // The old id is spent once the name is given up; own() puts the new one here for the
        // destructor.
        owner_ = 0;
        own(own_instance);
    }

    // Needs connection_ to be set, which publish() checks before it calls. The null destination
    // makes it a broadcast, and the floating args are taken over by the emission. A failure costs
    // one diagnostic line and the signal is not sent again.
    void emit(const char* interface, const char* signal, GVariant* args) {
        GError* error = nullptr;
        if (!g_dbus_connection_emit_signal(connection_, nullptr,
                                           std::string(mpris::OBJECT_PATH).c_str(), interface,
                                           signal, args, &error)) {
            orvane::diagnostic(std::string("Error en los controles multimedia del escritorio: ") +
                               error->message);
            g_error_free(error);
        }
    }

    void send(MediaCommand::Kind kind) { commands_(MediaCommand{kind}); }

    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                        const gchar* method, GVariant* args, GDBusMethodInvocation* call,
                        gpointer self) {
        static_cast<MprisPlayer*>(self)->called(interface, method, args, call);
    }

    // Each call must be answered exactly once: OpenUri answers with an error and returns, and the
    // other branches fall through to the empty reply at the end. That reply says only that the
    // command was handed on, or that there was nothing to do, as for Quit or an unknown track.
    void called(const std::string& interface, const std::string& method, GVariant* args,
                GDBusMethodInvocation* call) {
        using Kind = MediaCommand::Kind;
        if (interface == ROOT_INTERFACE) {
            // Quit is refused by CanQuit: the window is closed by its user.
            if (method == "Raise") send(Kind::raise);
        } else if (method == "Play") {
            send(Kind::play);
        } else if (method == "Pause") {
            send(Kind::pause);
        } else if (method == "PlayPause") {
            send(Kind::play_pause);
        } else if (method == "Stop") {
            send(Kind::stop);
        } else if (method == "Next") {
            send(Kind::next);
        } else if (method == "Previous") {
            send(Kind::previous);
        } else if (method == "Seek") {
            gint64 offset = 0;
            g_variant_get(args, "(x)", &offset);
            MediaCommand command{Kind::seek_by};
            // The cast cuts toward zero in both directions: 5000999 microseconds become 5000 ms,
            // and -1500 become -1.
            command.time = std::chrono::duration_cast<milliseconds>(microseconds(offset));
            commands_(command);
        } else if (method == "SetPosition") {
            const gchar* track = nullptr;
            gint64 position = 0;
            // The "&" borrows the path from args instead of copying it, so it is not freed and
            // must not be kept after the call.
            g_variant_get(args, "(&ox)", &track, &position);
            // A path that names no track of ours is ignored, as MPRIS asks.
            if (const auto which = mpris::track_of(track)) {
                MediaCommand command{Kind::seek_to};
                // The track goes along with the position, so the receiver can see which entry the
                // client meant if another has started since.
                command.track = *which;
                command.time = std::chrono::duration_cast<milliseconds>(microseconds(position));
                commands_(command);
            }
        } else if (method == "OpenUri") {
            g_dbus_method_invocation_return_dbus_error(
                call, "org.freedesktop.DBus.Error.NotSupported",
                "El reproductor no abre direcciones desde el bus");
            // Without this return the call would be answered a second time below.
            return;
        }
        g_dbus_method_invocation_return_value(call, nullptr);
    }

    static GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                            const gchar* property, GError** error, gpointer self) {
        GVariant* value = static_cast<MprisPlayer*>(self)->property(interface, property);
        // GDBus expects the error to be set whenever a getter returns null.
        if (!value) {
            g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "Propiedad desconocida: %s",
                        property);
        }
        return value;
    }

    GVariant* property(const std::string& interface, const std::string& name) const {
        if (interface == ROOT_INTERFACE) {
            if (name == "CanQuit" || name == "HasTrackList") return g_variant_new_boolean(FALSE);
            if (name == "CanRaise") return g_variant_new_boolean(TRUE);
            if (name == "Identity") return g_variant_new_string(std::string(mpris::IDENTITY).c_str());
            if (name == "DesktopEntry") {
                return g_variant_new_string(std::string(mpris::DESKTOP_ENTRY).c_str());
            }
            // The empty lists fit the refusal of OpenUri: no address scheme or media type is
            // offered.
            if (name == "SupportedUriSchemes" || name == "SupportedMimeTypes") {
                return g_variant_new_strv(nullptr, 0);
            }
            return nullptr;
        }
        if (name == "PlaybackStatus") return g_variant_new_string(mpris::status_text(now_.status).data());
        // Equal minimum, maximum and current rates tell clients that the speed is fixed.
        if (name == "Rate" || name == "MinimumRate" || name == "MaximumRate") {
            return g_variant_new_double(1.0);
        }
        if (name == "Metadata") return metadata(now_);
        if (name == "Volume") return g_variant_new_double(now_.volume / 100.0);
        // With no track the answer is 0 and position_ is not called.
        if (name == "Position") {
            return g_variant_new_int64(now_.track != 0 ? in_microseconds(position_()) : 0);
        }
        if (name == "CanGoNext") return g_variant_new_boolean(now_.can_go_next);
        if (name == "CanGoPrevious") return g_variant_new_boolean(now_.can_go_previous);
        if (name == "CanPlay") return g_variant_new_boolean(now_.can_play);
        if (name == "CanPause") return g_variant_new_boolean(now_.track != 0);
        if (name == "CanSeek") return g_variant_new_boolean(now_.can_seek);
        if (name == "CanControl") return g_variant_new_boolean(TRUE);
        return nullptr;
    }

    static gboolean on_set(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                           const gchar* property, GVariant* value, GError**, gpointer self) {
        // Rate has one value; setting it changes nothing.
        if (std::string(property) == "Volume") {
            const double level = g_variant_get_double(value);
            MediaCommand command{MediaCommand::Kind::set_volume};
            // Finiteness is tested first because clamping does not remove NaN and rounding it has
            // no defined result; such a level, infinity included, becomes 0. Otherwise 0.456 gives
            // 46, 1.7 is held to 100 and -0.2 to 0.
            command.volume = std::isfinite(level)
                                 ? static_cast<int>(std::lround(std::clamp(level, 0.0, 1.0) * 100))
                                 : 0;
            // now_ is left alone here: clients hear of the new level when publish() brings it
            // back.
            static_cast<MprisPlayer*>(self)->commands_(command);
        }
        return TRUE;
    }

    MediaCommandSink commands_;
    PositionSource position_;
    GDBusNodeInfo* node_ = nullptr;
    std::string bus_name_;
    // 0 while no name is asked for or held.
    guint owner_ = 0;
    GDBusConnection* connection_ = nullptr;
    guint objects_[2] = {0, 0};
    // The state last published, both the answer to property reads and the base for the next
    // comparison. now_at_ is when it came, on a clock that changes of the system time do not move.
    NowPlaying now_;
    std::chrono::steady_clock::time_point now_at_ = std::chrono::steady_clock::now();
};

}  // namespace

std::unique_ptr<NowPlayingListener> start_media_controls(MediaCommandSink commands,
                                                         PositionSource position, std::uintptr_t) {
    // The name is requested while the object is built but granted later, so the player may not be
    // on the bus yet when this returns.
    return std::make_unique<MprisPlayer>(std::move(commands), std::move(position));
}

}  // namespace orvane::player

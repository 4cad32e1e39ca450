// A stand-in "libvlc.dll" for running the Windows program under Wine
// without a real engine. It exports the libVLC 3 calls the program makes
// and plays nothing: a scripted player walks through the states, counts
// time against the clock and reports the metadata its script gives.
//
// Environment, read when the instance is created:
//   ORVANE_STANDIN_SCRIPT  file of lines "<location ending>\t<key>=<value>..."
//                          with the keys length (ms, 0 for a live stream),
//                          title, artist, now_playing and fail=1 (the media
//                          cannot be opened). The first line whose ending
//                          matches a media's location applies to it.
//   ORVANE_STANDIN_LOG     file to which each command is appended as one
//                          UTF-8 line ("play C:\a.mp3", "volume 80", ...).
//   ORVANE_STANDIN_FAIL    "new" makes libvlc_new fail.
// Without a script line a local file that exists lasts 30 s, one that does
// not exist fails, and a stream address plays without end.
// Nothing is drawn: no media has a video output.
// As the real engine does, the player sends its events (playing, end
// reached, stopped, error; the media's meta changed) from a thread of its
// own, except the stopped event of a stop, which comes from the caller.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The engine's header exports what it declares when DLL_EXPORT is set;
// set only around it, as the threads library's headers read it too.
#define DLL_EXPORT 1
#include <vlc/vlc.h>
#undef DLL_EXPORT

namespace {

using Clock = std::chrono::steady_clock;

std::wstring widen(const std::string& text) {
    // The API fails on a zero length, so empty text is answered here. For the rest, the first call
    // measures and the second fills; the explicit length means no terminator is counted.
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// An unset variable reads as "", so the callers treat unset and empty alike.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

struct ScriptLine {
    std::string ending;
    // -1 marks a line without a length key, which leaves make_media's default in place; 0 could
    // not serve, as it already means a live stream.
    long long length = -1;
    std::string title, artist, now_playing;
    bool fail = false;
};

// Lines keep their file order, which decides which one make_media applies. With an empty path, or
// a file that does not open, the list is empty and each media gets the defaults.
std::vector<ScriptLine> read_script(const std::string& path) {
    std::vector<ScriptLine> lines;
    if (path.empty()) return lines;
    std::ifstream in(widen(path).c_str(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // The file is opened in binary mode, so the carriage return of a CRLF line is still there
        // and would end up in the last value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ScriptLine entry;
        std::getline(fields, entry.ending, '\t');
        std::string field;
        while (std::getline(fields, field, '\t')) {
            // Only the first '=' splits, so a value may hold more: "title=A=B" gives the title
            // "A=B". A field with no '=' is skipped, and so is an unknown key below.
            const auto eq = field.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = field.substr(0, eq), value = field.substr(eq + 1);
            if (key == "length") entry.length = std::stoll(value);
            else if (key == "title") entry.title = value;
            else if (key == "artist") entry.artist = value;
            else if (key == "now_playing") entry.now_playing = value;
            else if (key == "fail") entry.fail = value == "1";
        }
        lines.push_back(entry);
    }
    return lines;
}

// The size test comes first because the subtraction is unsigned and would wrap for a longer
// ending. An empty ending matches every text, so a script line that starts with a tab applies to
// any media that reaches it.
bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

struct libvlc_event_manager_t {
    struct Listener {
        libvlc_event_type_t type;
        libvlc_callback_t callback;
        void* data;
    };
    // The player or media this manager is embedded in; send() hands it to callbacks as p_obj.
    void* owner = nullptr;
    std::mutex lock;
    std::vector<Listener> listeners;

    // Calls the listeners of this type in the order they were attached, on the calling thread.
    void send(libvlc_event_type_t type) {
        std::vector<Listener> now;
        {
            std::lock_guard<std::mutex> hold(lock);
            // The callbacks run on a copy, after the lock is released, because one that attaches
            // or detaches a listener takes the same non-recursive mutex and would deadlock. A
            // listener it adds is first called by the next send.
            now = listeners;
        }
        // Only the type and the object are filled in; the rest of the event stays zero.
        libvlc_event_t event{};
        event.type = type;
        event.p_obj = owner;
        for (const auto& l : now) {
            if (l.type == type) l.callback(&event, l.data);
        }
    }
};

namespace {
// Events found while the player's lock is held, sent once it is not.
using Pending = std::vector<std::pair<libvlc_event_manager_t*, libvlc_event_type_t>>;
// Sends in list order, so a failed opening reports its error before the stopped event. Call it
// without the player's lock, since callbacks may call back into the player from elsewhere.
void send_all(const Pending& pending) {
    for (const auto& [manager, type] : pending) manager->send(type);
}
}  // namespace

// The object a message comes from: the stand-in speaks as the stream.
struct vlc_log_t {
    const char* object_type = "stream";
};

struct libvlc_instance_t {
    std::vector<ScriptLine> script;
    std::string log_path;
    // Set and unset on the caller's thread while the event thread may send.
    mutable std::mutex message_lock;
    libvlc_log_cb message_sink = nullptr;
    void* message_data = nullptr;

    // An error message, as the engine hands them to its log callback.
    void message(const char* format, ...) const {
        // The lock is held while the sink runs, so libvlc_log_unset cannot return in the middle of
        // a message. The sink must therefore not set or unset the log itself: the mutex is not
        // recursive.
        std::lock_guard<std::mutex> hold(message_lock);
        if (!message_sink) return;
        static const vlc_log_t from{};
        va_list args;
        va_start(args, format);
        message_sink(message_data, LIBVLC_ERROR, &from, format, args);
        va_end(args);
    }

    // The file is opened and closed for each line, so a reader in another process finds a command
    // there as soon as the call returns. An empty path turns logging off.
    void log(const std::string& line) const {
        if (log_path.empty()) return;
        std::ofstream out(widen(log_path).c_str(), std::ios::binary | std::ios::app);
        out << line << '\n';
    }
};

struct libvlc_media_t {
    // Starts at 1 for whoever created the media; each player holding it adds one, and the release
    // that reaches 0 deletes it.
    std::atomic<int> refs{1};
    libvlc_event_manager_t events;
    std::string location;
    long long length = 0;  // 0: a live stream
    bool fail = false;
    std::string title, artist, now_playing;
};

struct libvlc_media_player_t {
    libvlc_instance_t* instance = nullptr;
    libvlc_event_manager_t events;
    // Recursive because pause calls play, and set_position calls set_time, with the lock already
    // held.
    std::recursive_mutex lock;  // the state, against the event thread
    libvlc_media_t* media = nullptr;
    libvlc_state_t state = libvlc_NothingSpecial;
    Clock::time_point started;     // when play began, moved on by pauses and seeks
    // Meaningful only in the paused state, where it stands in for the current time.
    Clock::time_point paused_at;
    int volume = 100;
    bool muted = false;

    // Guards quit and the ticker's sleep only; the playback state is under the other lock.
    std::mutex wake_lock;
    std::condition_variable wake;
    bool quit = false;
    std::thread ticker;

    // Counts from the start of opening, so the media's own time is this less the 100 ms that
    // opening takes.
    long long elapsed_ms(Clock::time_point now) const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now - started).count();
    }
    // Moves the state on as the clock says: opening lasts 100 ms, a media
    // with a length ends when that much time has passed.
    void advance(Pending& pending) {
        // The caller holds the player's lock. Nothing is sent from here: events go to the list, in
        // order, for sending after the lock is released.
        if (!media) return;
        const auto now = Clock::now();
        if (state == libvlc_Opening && elapsed_ms(now) >= 100) {
            if (media->fail) {
                state = libvlc_Error;
                instance->log("error " + media->location);
                instance->message("cannot open %s", media->location.c_str());
                // Two events go out for one failure, but the state stays at error until a later
                // call changes it.
                pending.emplace_back(&events, libvlc_MediaPlayerEncounteredError);
                pending.emplace_back(&events, libvlc_MediaPlayerStopped);
            } else {
                state = libvlc_Playing;
                pending.emplace_back(&events, libvlc_MediaPlayerPlaying);
                // An artist alone announces nothing; the event needs a title or a now_playing
                // text. It goes through the media's manager, not the player's.
                if (!media->title.empty() || !media->now_playing.empty()) {
                    pending.emplace_back(&media->events, libvlc_MediaMetaChanged);
                }
            }
        }
        // Tested after the opening step and not as its alternative, so one late call can pass from
        // opening through playing to the end and report both. A 5000 ms media ends 5100 ms after
        // its start; a live stream, with length 0, never gets here, nor does a paused media.
        if (state == libvlc_Playing && media->length > 0 && elapsed_ms(now) >= media->length + 100) {
            state = libvlc_Ended;
            instance->log("ended " + media->location);
            pending.emplace_back(&events, libvlc_MediaPlayerEndReached);
        }
    }
    // For the API calls, with the player's lock held: the state moves at once, but the events
    // found are queued in pending_ so that the ticker sends them, not the caller's thread.
    void advance() {
        Pending ignored;
        advance(ignored);
        pending_.insert(pending_.end(), ignored.begin(), ignored.end());
    }
    // Needs the player's lock. The result is -1 without a media and 0 while opening, stopped or
    // failed.
    long long time_ms() {
        advance();
        if (!media) return -1;
        switch (state) {
            case libvlc_Playing: {
                // The clock is read again after advance(), so it can be slightly past the end
                // while the state is still playing; hence the upper clamp. With 250 ms elapsed the
                // time is 150; with 5101 ms on a 5000 ms media it is 5000, not 5001.
                const long long t = elapsed_ms(Clock::now()) - 100;
                return t < 0 ? 0 : (media->length > 0 && t > media->length ? media->length : t);
            }
            case libvlc_Paused: {
                // Measured to the moment of the pause, so the time stands still however long it
                // lasts.
                const long long t = elapsed_ms(paused_at) - 100;
                return t < 0 ? 0 : t;
            }
            case libvlc_Ended: return media->length;
            default: return 0;
        }
    }

    // The event thread: every 40 ms it moves the state on and sends what
    // changed, together with what the calls found meanwhile.
    void run() {
        // wake_lock is held except while waiting and while sending, so a change of quit cannot
        // fall between the test and the wait.
        std::unique_lock<std::mutex> sleep(wake_lock);
        while (!quit) {
            // There is no predicate: an early wake-up just makes this round come sooner.
            wake.wait_for(sleep, std::chrono::milliseconds(40));
            if (quit) break;
            Pending pending;
            {
                std::lock_guard<std::recursive_mutex> hold(lock);
                advance(pending);
                // What the calls noticed happened before this round's own findings, so it goes in
                // front; otherwise an end could be reported before the playing event that preceded
                // it.
                pending.insert(pending.begin(), pending_.begin(), pending_.end());
                pending_.clear();
            }
            // Both locks are free during the callbacks: they may use the player, and a release on
            // another thread can set quit without waiting for them. The loop tests quit again
            // after relocking.
            sleep.unlock();
            send_all(pending);
            sleep.lock();
        }
    }

private:
    Pending pending_;  // transitions that a call noticed, for the thread to send
};

namespace {
// Defaults come first, then the first matching script line overrides them. The caller owns the one
// reference returned.
libvlc_media_t* make_media(libvlc_instance_t* instance, const char* location, bool is_path) {
    if (!instance || !location) return nullptr;
    auto* media = new libvlc_media_t;
    media->events.owner = media;
    media->location = location;
    if (is_path) {
        const DWORD attributes = ::GetFileAttributesW(widen(location).c_str());
        // Only existence counts here; no attempt is made to read the file.
        media->fail = attributes == INVALID_FILE_ATTRIBUTES;
        media->length = 30000;
    }
    for (const auto& line : instance->script) {
        if (!ends_with(media->location, line.ending)) continue;
        // Without a length key the default stays: 30000 ms for a path, 0 for a location.
        if (line.length >= 0) media->length = line.length;
        // Set even when the line has no fail key, so a matching line makes a path that does not
        // exist playable.
        media->fail = line.fail;
        media->title = line.title;
        media->artist = line.artist;
        media->now_playing = line.now_playing;
        break;
    }
    instance->log(std::string(is_path ? "media_path " : "media_location ") + location);
    return media;
}
}  // namespace

extern "C" {

// The arguments are ignored. The environment is read here once, so later changes to the script or
// log variables do not reach an existing instance.
LIBVLC_API libvlc_instance_t* libvlc_new(int, const char* const*) {
    if (env("ORVANE_STANDIN_FAIL") == "new") return nullptr;
    auto* instance = new libvlc_instance_t;
    instance->script = read_script(env("ORVANE_STANDIN_SCRIPT"));
    instance->log_path = env("ORVANE_STANDIN_LOG");
    instance->log("new");
    return instance;
}

// There is no reference count, and players keep a plain pointer that their ticker logs through, so
// release the players first.
LIBVLC_API void libvlc_release(libvlc_instance_t* instance) { delete instance; }

LIBVLC_API const char* libvlc_errmsg(void) {
    return env("ORVANE_STANDIN_FAIL") == "new" ? "motor de prueba sin instancia" : nullptr;
}

// Pairs with the malloc in libvlc_media_get_meta.
LIBVLC_API void libvlc_free(void* ptr) { std::free(ptr); }

LIBVLC_API const char* libvlc_get_version(void) { return "3.0.18 Vetinari (stand-in)"; }

LIBVLC_API libvlc_media_t* libvlc_media_new_path(libvlc_instance_t* instance, const char* path) {
    return make_media(instance, path, true);
}

LIBVLC_API libvlc_media_t* libvlc_media_new_location(libvlc_instance_t* instance, const char* mrl) {
    return make_media(instance, mrl, false);
}

LIBVLC_API void libvlc_media_retain(libvlc_media_t* media) {
    if (media) ++media->refs;
}

LIBVLC_API void libvlc_media_release(libvlc_media_t* media) {
    if (media && --media->refs == 0) delete media;
}

// An empty text and an unsupported field both give null. Otherwise the caller gets its own copy
// and must give it back to libvlc_free.
LIBVLC_API char* libvlc_media_get_meta(libvlc_media_t* media, libvlc_meta_t field) {
    if (!media) return nullptr;
    const std::string* text = nullptr;
    switch (field) {
        case libvlc_meta_Title: text = &media->title; break;
        case libvlc_meta_Artist: text = &media->artist; break;
        case libvlc_meta_NowPlaying: text = &media->now_playing; break;
        default: break;
    }
    if (!text || text->empty()) return nullptr;
    // malloc rather than new, because libvlc_free calls free; the extra byte holds the terminator.
    char* out = static_cast<char*>(std::malloc(text->size() + 1));
    std::memcpy(out, text->c_str(), text->size() + 1);
    return out;
}

// The stand-in reads no headers: the program then leaves the decoder to
// the engine's own choice.
LIBVLC_API void libvlc_media_add_option(libvlc_media_t*, const char*) {}
// Parsing is refused, and the status and track calls below agree with that: failed, and no tracks.
LIBVLC_API int libvlc_media_parse_with_options(libvlc_media_t*, libvlc_media_parse_flag_t, int) {
    return -1;
}
LIBVLC_API void libvlc_media_parse_stop(libvlc_media_t*) {}
LIBVLC_API libvlc_media_parsed_status_t libvlc_media_get_parsed_status(libvlc_media_t*) {
    return libvlc_media_parsed_status_failed;
}
LIBVLC_API unsigned libvlc_media_tracks_get(libvlc_media_t*, libvlc_media_track_t*** tracks) {
    *tracks = nullptr;
    return 0;
}
LIBVLC_API void libvlc_media_tracks_release(libvlc_media_track_t**, unsigned) {}

LIBVLC_API libvlc_media_player_t* libvlc_media_player_new(libvlc_instance_t* instance) {
    if (!instance) return nullptr;
    instance->log("player_new");
    auto* player = new libvlc_media_player_t;
    player->instance = instance;
    player->events.owner = player;
    // The thread starts last, as it uses the instance and the event owner from its first round.
    player->ticker = std::thread([player] { player->run(); });
    return player;
}

// Must not be called from an event callback on the ticker, which would then be joining itself. No
// stopped event is sent.
LIBVLC_API void libvlc_media_player_release(libvlc_media_player_t* player) {
    if (!player) return;
    {
        std::lock_guard<std::mutex> hold(player->wake_lock);
        player->quit = true;
    }
    player->wake.notify_all();
    // The ticker reads the media and sends through the player, so it has to be over before either
    // is released. Events still queued are dropped.
    player->ticker.join();
    libvlc_media_release(player->media);
    delete player;
}

LIBVLC_API libvlc_event_manager_t* libvlc_media_player_event_manager(libvlc_media_player_t* player) {
    return player ? &player->events : nullptr;
}

LIBVLC_API libvlc_event_manager_t* libvlc_media_event_manager(libvlc_media_t* media) {
    return media ? &media->events : nullptr;
}

LIBVLC_API int libvlc_event_attach(libvlc_event_manager_t* manager, libvlc_event_type_t type,
                                   libvlc_callback_t callback, void* data) {
    if (!manager || !callback) return -1;
    std::lock_guard<std::mutex> hold(manager->lock);
    // Duplicates are kept: a listener attached twice is called twice and needs two detaches.
    manager->listeners.push_back({type, callback, data});
    return 0;
}

LIBVLC_API void libvlc_event_detach(libvlc_event_manager_t* manager, libvlc_event_type_t type,
                                    libvlc_callback_t callback, void* data) {
    if (!manager) return;
    std::lock_guard<std::mutex> hold(manager->lock);
    auto& all = manager->listeners;
    for (auto it = all.begin(); it != all.end(); ++it) {
        // All three values must equal those given to attach. One entry goes per call, and no match
        // changes nothing.
        if (it->type == type && it->callback == callback && it->data == data) {
            all.erase(it);
            return;
        }
    }
}

LIBVLC_API void libvlc_media_player_set_media(libvlc_media_player_t* player, libvlc_media_t* media) {
    if (!player) return;
    std::lock_guard<std::recursive_mutex> hold(player->lock);
    // Retained before the old one is released, so that setting the same media again cannot delete
    // it: a count of 1 goes to 2 and back to 1, never to 0. A null media just empties the player.
    libvlc_media_retain(media);
    libvlc_media_release(player->media);
    player->media = media;
    player->state = libvlc_NothingSpecial;
    player->instance->log("set_media " + (media ? media->location : std::string()));
}

LIBVLC_API libvlc_media_t* libvlc_media_player_get_media(libvlc_media_player_t* player) {
    if (!player || !player->media) return nullptr;
    std::lock_guard<std::recursive_mutex> hold(player->lock);
    // The caller receives a reference of its own and must release it.
    libvlc_media_retain(player->media);
    return player->media;
}

LIBVLC_API int libvlc_media_player_play(libvlc_media_player_t* player) {
    if (!player || !player->media) return -1;
    std::lock_guard<std::recursive_mutex> hold(player->lock);
    // Brings the state up to date first, so a media whose time has run out counts as ended and
    // starts over below.
    player->advance();
    if (player->state == libvlc_Paused) {
        // Moves the start on by the length of the pause. Started at 0, paused at 3100 and resumed
        // at 8100, it becomes 5000, and the time continues from 3000 ms. No playing event is sent
        // for a resume.
        player->started += Clock::now() - player->paused_at;
        player->state = libvlc_Playing;
    } else if (player->state != libvlc_Playing && player->state != libvlc_Opening) {
        // New, stopped, ended and failed media all open again from time 0. A player already
        // opening or playing keeps its clock, and only the log line is added.
        player->started = Clock::now();
        player->state = libvlc_Opening;
    }
    player->instance->log("play " + player->media->location);
    return 0;
}

// A toggle: a second call resumes through play and so logs "play", not "pause". In the other
// states, opening included, it does nothing and logs nothing.
LIBVLC_API void libvlc_media_player_pause(libvlc_media_player_t* player) {
    if (!player) return;
    std::lock_guard<std::recursive_mutex> hold(player->lock);
    player->advance();
    if (player->state == libvlc_Playing) {
        player->paused_at = Clock::now();
        player->state = libvlc_Paused;
        player->instance->log("pause");
    } else if (player->state == libvlc_Paused) {
        libvlc_media_player_play(player);
    }
}

LIBVLC_API void libvlc_media_player_stop(libvlc_media_player_t* player) {
    if (!player) return;
    bool stopped = false;
    {
        std::lock_guard<std::recursive_mutex> hold(player->lock);
        // An ended or failed player also becomes stopped and sends the event. One never started,
        // or already stopped, sends nothing, though the command is still logged.
        if (player->media && player->state != libvlc_Stopped &&
            player->state != libvlc_NothingSpecial) {
            player->state = libvlc_Stopped;
            stopped = true;
        }
        player->instance->log("stop");
    }
    // Sent after the lock is released, so that a callback waiting on another thread that needs the
    // player does not block it.
    if (stopped) player->events.send(libvlc_MediaPlayerStopped);
}

LIBVLC_API int libvlc_media_player_is_playing(libvlc_media_player_t* player) {
    if (!player) return 0;
    std::lock_guard<std::recursive_mutex> hold(player->lock);
    player->advance();
    // Opening counts as playing, so this is already true right after play.
    return player->state == libvlc_Playing || player->state == libvlc_Opening;
}

LIBVLC_API libvlc_state_t libvlc_media_player_get_state(libvlc_media_player_t* player) {
    if (!player) return libvlc_NothingSpecial;
    std::lock_guard<std::recursive_mutex> hold(player->lock);
    player->advance();
    return player->state;
}

// The scripted media are files: a loaded one can be sought.
LIBVLC_API int libvlc_media_player_is_seekable(libvlc_media_player_t* player) {
    if (!player) return 0;
    std::lock_guard<std::recursive_mutex> hold(player->lock);
    return player->media ? 1 : 0;
}

LIBVLC_API libvlc_time_t libvlc_media_player_get_length(libvlc_media_player_t* player) {
    if (!player || !player->media) return -1;
    std::lock_guard<std::recursive_mutex> hold(player->lock);
    player->advance();
    // While opening or stopped the length reads 0, the same as a live stream; -1 means there is no
    // media.
    return player->state == libvlc_Playing || player->state == libvlc_Paused ||
                   player->state == libvlc_Ended
               ? player->media->length
               : 0;
}

LIBVLC_API libvlc_time_t libvlc_media_player_get_time(libvlc_media_player_t* player) {
    if (!player) return -1;
    std::lock_guard<std::recursive_mutex> hold(player->lock);
    return player->time_ms();
}

LIBVLC_API void libvlc_media_player_set_time(libvlc_media_player_t* player, libvlc_time_t ms) {
    if (!player || !player->media) return;
    std::lock_guard<std::recursive_mutex> hold(player->lock);
    player->advance();
    const auto now = Clock::now();
    if (player->state == libvlc_Playing) {
        // Puts the start where the elapsed time less the opening's 100 ms equals ms: for 5000, it
        // is 5100 ms ago. A target at or past the length of a media that has one ends it at the
        // next advance.
        player->started = now - std::chrono::milliseconds(ms + 100);
    } else if (player->state == libvlc_Paused) {
        // Relative to the pause, because that is where time_ms measures from in this state; using
        // now would shift the result by the time spent paused.
        player->started = player->paused_at - std::chrono::milliseconds(ms + 100);
    } else {
        // In any other state the seek is dropped and leaves no log line.
        return;
    }
    player->instance->log("set_time " + std::to_string(ms));
}

LIBVLC_API float libvlc_media_player_get_position(libvlc_media_player_t* player) {
    if (!player || !player->media) return -1.0f;
    std::lock_guard<std::recursive_mutex> hold(player->lock);
    const long long t = player->time_ms();
    // A live stream has no length to divide by. Otherwise 15000 ms of 30000 gives 0.5.
    if (player->media->length <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(t) / static_cast<double>(player->media->length));
}

LIBVLC_API void libvlc_media_player_set_position(libvlc_media_player_t* player, float position) {
    if (!player || !player->media || player->media->length <= 0) return;
    std::lock_guard<std::recursive_mutex> hold(player->lock);
    // Goes through set_time, so 0.25 of 30000 ms is logged as "set_time 7500" and the same states
    // are refused.
    libvlc_media_player_set_time(
        player, static_cast<libvlc_time_t>(static_cast<double>(position) *
                                           static_cast<double>(player->media->length)));
}

LIBVLC_API void libvlc_media_player_set_hwnd(libvlc_media_player_t* player, void* drawable) {
    if (player) player->instance->log(drawable ? "set_hwnd" : "set_hwnd null");
}

LIBVLC_API int libvlc_audio_set_volume(libvlc_media_player_t* player, int volume) {
    // Both ends of 0 to 200 are accepted; a refused value changes nothing and is not logged.
    if (!player || volume < 0 || volume > 200) return -1;
    std::lock_guard<std::recursive_mutex> hold(player->lock);
    player->volume = volume;
    player->instance->log("volume " + std::to_string(volume));
    return 0;
}

// The stand-in shows no picture: no media has a video output, so there is
// no video track to hold and no picture to copy.
LIBVLC_API unsigned libvlc_media_player_has_vout(libvlc_media_player_t*) { return 0; }

LIBVLC_API int libvlc_video_get_track(libvlc_media_player_t*) { return -1; }

LIBVLC_API int libvlc_video_set_track(libvlc_media_player_t* player, int track) {
    if (!player) return -1;
    std::lock_guard<std::recursive_mutex> hold(player->lock);
    // The request is only recorded: it reports success, yet libvlc_video_get_track goes on
    // answering -1.
    player->instance->log("video_track " + std::to_string(track));
    return 0;
}

LIBVLC_API int libvlc_video_take_snapshot(libvlc_media_player_t*, unsigned, const char*, unsigned,
                                          unsigned) {
    return -1;
}

LIBVLC_API int libvlc_audio_get_volume(libvlc_media_player_t* player) {
    return player ? player->volume : -1;
}

LIBVLC_API void libvlc_audio_set_mute(libvlc_media_player_t* player, int status) {
    if (!player) return;
    std::lock_guard<std::recursive_mutex> hold(player->lock);
    // Any nonzero status mutes. The volume is kept apart, so unmuting needs no restoring.
    player->muted = status != 0;
    player->instance->log(player->muted ? "mute 1" : "mute 0");
}

LIBVLC_API int libvlc_audio_get_mute(libvlc_media_player_t* player) {
    return player ? (player->muted ? 1 : 0) : -1;
}

LIBVLC_API void libvlc_log_set(libvlc_instance_t* instance, libvlc_log_cb cb, void* data) {
    if (!instance) return;
    std::lock_guard<std::mutex> hold(instance->message_lock);
    // Callback and data change together under the lock, so a message never pairs one with the
    // other's predecessor.
    instance->message_sink = cb;
    instance->message_data = data;
}

LIBVLC_API void libvlc_log_unset(libvlc_instance_t* instance) {
    if (!instance) return;
    // Waits for a message in progress; once this returns, the old callback is not called again and
    // its data is no longer used.
    std::lock_guard<std::mutex> hold(instance->message_lock);
    instance->message_sink = nullptr;
}

LIBVLC_API void libvlc_log_get_object(const libvlc_log_t* ctx, const char** name,
                                      const char** header, uintptr_t* id) {
    // Each output is optional, so a caller may ask for just the ones it wants.
    if (name) *name = ctx ? ctx->object_type : nullptr;
    if (header) *header = nullptr;
    if (id) *id = 0;
}

}  // extern "C"

/*
 * Simulates playback as a small state machine that the test moves by hand, with no clock of its
 * own. Calls change the state at once on the caller's thread and queue an event through send();
 * deliver() hands the events to the sink in order on a second thread. lock_ covers the queue, the
 * sink and the stop flag only, so the playback fields and the call log belong to the one thread
 * that drives the engine.
 */
#include "gui/support/scripted_engine.h"

#include <algorithm>
#include <cstdio>

namespace orvane::test {

// thread_ is the last member declared, so the lock, condition and queue exist before deliver()
// uses them.
ScriptedEngine::ScriptedEngine() : thread_([this] { deliver(); }) {}

// Taking the lock waits for a sink call in progress; events still queued are then dropped.
ScriptedEngine::~ScriptedEngine() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
        sink_ = nullptr;
    }
    changed_.notify_all();
    thread_.join();
}

// The sink must not call send(), drain() or on_event(): they take the mutex already held here.
// Events that come up while no sink is set are discarded.
void ScriptedEngine::deliver() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        // The sink is called under the lock, as the real engine's bridge
        // does, so a destructor never races a call in progress, and drain()
        // sees the queue empty only once the last call has returned.
        if (sink_) sink_(queue_.front());
        queue_.pop_front();
        // The worker and drain() wait on the same condition, so every waiter is woken to test its
        // own predicate.
        changed_.notify_all();
    }
}

void ScriptedEngine::send(Kind kind, std::uint64_t serial, std::string detail) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        queue_.push_back({kind, serial, std::move(detail)});
    }
    changed_.notify_all();
}

void ScriptedEngine::drain() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return stopping_ || queue_.empty(); });
}

void ScriptedEngine::script(const std::string& location, Media media) {
    scripts_[location] = std::move(media);
}

// State and time are set before the event is queued, so whoever hears of the end already finds the
// engine ended.
void ScriptedEngine::finish() {
    state_ = State::ended;
    time_ = media_.length;
    send(Kind::ended, serial_);
}

// The state finishes as ended; error is not set.
void ScriptedEngine::fail(const std::string& detail) {
    send(Kind::failed, serial_, detail);
    finish();
}

void ScriptedEngine::advance_to(std::chrono::milliseconds time) { time_ = time; }

void ScriptedEngine::change_meta(orvane::player::NowPlayingMeta meta) {
    media_.meta = std::move(meta);
    send(Kind::meta_changed, serial_);
}

std::vector<std::string> ScriptedEngine::calls() const { return calls_; }

// Matches whole entries: "set_time" does not count "set_time 0".
int ScriptedEngine::count(const std::string& call) const {
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
}

void ScriptedEngine::clear_calls() { calls_.clear(); }

void ScriptedEngine::log(std::string call) { calls_.push_back(std::move(call)); }

void ScriptedEngine::on_event(EventSink sink) {
    std::lock_guard<std::mutex> hold(lock_);
    sink_ = std::move(sink);
}

void ScriptedEngine::set_location(const std::string& location) {
    log("set_location " + location);
    const auto found = scripts_.find(location);
    media_ = found == scripts_.end() ? Media{} : found->second;
    location_ = location;
    has_media_ = true;
    state_ = State::idle;
    time_ = std::chrono::milliseconds::zero();
    // Events carry this number, so late ones about the previous media can be told apart; 0 means
    // none was set yet.
    ++serial_;
}

std::optional<orvane::player::NowPlayingMeta> ScriptedEngine::meta() const {
    if (!has_media_) return std::nullopt;
    return media_.meta;
}

void ScriptedEngine::play() {
    log("play");
    if (!has_media_ || state_ == State::playing) return;
    // Only a paused media keeps its time: paused at 6000 ms it goes on from there, while the other
    // states start again from 0.
    if (state_ == State::stopped || state_ == State::ended || state_ == State::idle) {
        time_ = std::chrono::milliseconds::zero();
    }
    // A scripted failure wins over ends_at_once, and neither path reports playing.
    if (media_.failure) {
        fail(*media_.failure);
        return;
    }
    if (media_.ends_at_once) {
        finish();
        return;
    }
    state_ = State::playing;
    send(Kind::playing, serial_);
    // A media's tags are read as it opens.
    if (!media_.meta.title.empty() || !media_.meta.now_playing.empty()) {
        send(Kind::meta_changed, serial_);
    }
}

void ScriptedEngine::pause() {
    log("pause");
    if (state_ == State::playing) {
        state_ = State::paused;
        send(Kind::paused, serial_);
    } else if (state_ == State::paused) {
        state_ = State::playing;
        send(Kind::playing, serial_);
    }
}

void ScriptedEngine::stop() {
    log("stop");
    // A media that has ended can still be stopped and sends a second ended event; a repeated stop
    // is only logged.
    if (!has_media_ || state_ == State::stopped) return;
    state_ = State::stopped;
    time_ = std::chrono::milliseconds::zero();
    // The engine words a stop as it words an end.
    send(Kind::ended, serial_);
}

// A live stream gives 0 instead of dividing by zero. Time is not clamped to the length, so the
// result can pass 1.
float ScriptedEngine::position() const {
    if (media_.length <= std::chrono::milliseconds::zero()) return 0.0f;
    return static_cast<float>(static_cast<double>(time_.count()) /
                              static_cast<double>(media_.length.count()));
}

// Only the log is rounded: 0.2499 of 10000 ms is logged as 0.250 but sets 2499 ms, give or take
// the float's truncation.
void ScriptedEngine::set_position(float fraction) {
    char text[32];
    std::snprintf(text, sizeof text, "set_position %.3f", static_cast<double>(fraction));
    log(text);
    time_ = std::chrono::milliseconds(static_cast<long long>(
        static_cast<double>(fraction) * static_cast<double>(media_.length.count())));
}

std::chrono::milliseconds ScriptedEngine::length() const {
    return has_media_ ? media_.length : std::chrono::milliseconds::zero();
}

void ScriptedEngine::set_time(std::chrono::milliseconds time) {
    log("set_time " + std::to_string(time.count()));
    time_ = time;
}

void ScriptedEngine::set_volume(int percent) {
    log("set_volume " + std::to_string(percent));
    volume_ = percent;
}

void ScriptedEngine::set_mute(bool muted) {
    log(std::string("set_mute ") + (muted ? "1" : "0"));
    muted_ = muted;
}

void ScriptedEngine::set_window(std::uintptr_t) { log("set_window"); }

// The caller owns the engine. `made` must outlive the factory, and each call overwrites what it
// points to.
orvane::player::EngineFactory scripted_engine(ScriptedEngine** made) {
    return [made] {
        auto engine = std::make_unique<ScriptedEngine>();
        if (made) *made = engine.get();
        return std::unique_ptr<orvane::player::Engine>(std::move(engine));
    };
}

}  // namespace orvane::test

/*
 * Builds the one listener through which the playing state reaches the system. Together drops
 * repeats and passes each new state to the parts it owns: first the media controls, then whatever
 * keeps the machine awake, which is the session inhibitor on GTK and PowerBlocker elsewhere.
 * Commands travel the other way, through the sink given to the media controls.
 */
#include "player/gui/desktop_integration.h"

#include <optional>
#include <utility>
#include <vector>

#include "player/service/desktop_services.h"

#if !defined(__WXGTK__)
#include <wx/power.h>

#include "app/gui/wx_text.h"
#endif

namespace orvane::player::gui {

namespace {

#if !defined(__WXGTK__)
// Windows and macOS: the toolkit's blockers, for the screen (a video) or
// the system (audio alone).
class PowerBlocker final : public NowPlayingListener {
public:
    void publish(const NowPlaying& now) override {
        const PowerHold hold = power_hold_for(now);
        // Compares holds, not whole states, so a new state that needs the same hold keeps the
        // current blocker without a gap.
        if (hold == held_) return;
        held_ = hold;
        // The old blocker is released before another is made. Going from video to audio drops the
        // screen blocker and then takes the system one; with none, the optional stays empty.
        blocker_.reset();
        if (hold == PowerHold::none) return;
        blocker_.emplace(hold == PowerHold::screen ? wxPOWER_RESOURCE_SCREEN : wxPOWER_RESOURCE_SYSTEM,
                         orvane::gui::utf8(hold == PowerHold::screen ? "Reproduciendo vídeo"
                                                                              : "Reproduciendo audio"));
    }

private:
    PowerHold held_ = PowerHold::none;
    std::optional<wxPowerResourceBlocker> blocker_;
};
#endif

// Hands each word to every one of the system's listeners.
class Together final : public NowPlayingListener {
public:
    explicit Together(std::vector<std::unique_ptr<NowPlayingListener>> parts)
        : parts_(std::move(parts)) {}

    void publish(const NowPlaying& now) override {
        // published_ lets the first state through even when it equals the default-made last_.
        if (published_ && now == last_) return;
        published_ = true;
        last_ = now;
        for (const auto& part : parts_) part->publish(now);
    }

private:
    std::vector<std::unique_ptr<NowPlayingListener>> parts_;
    bool published_ = false;
    NowPlaying last_;
};

}  // namespace

std::unique_ptr<NowPlayingListener> start_desktop_integration(MediaCommandSink commands,
                                                              PositionSource position,
                                                              std::uintptr_t window) {
    std::vector<std::unique_ptr<NowPlayingListener>> parts;
    parts.push_back(start_media_controls(std::move(commands), std::move(position), window));
#if defined(__WXGTK__)
    parts.push_back(start_session_inhibitor());
#else
    parts.push_back(std::make_unique<PowerBlocker>());
#endif
    return std::make_unique<Together>(std::move(parts));
}

}  // namespace orvane::player::gui

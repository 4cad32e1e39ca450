// What the other subsystems' windows may ask of the player. The main
// window implements each port and hands it to the dialog or box that needs
// it, so those windows know the one thing they use and never the window.
#pragma once

#include <string>

namespace orvane::player::gui {

// Plays a stream address: it becomes a new playlist row and starts at once
// (a station chosen in a station dialog).
class AddressPlayer {
public:
    virtual void PlayManualURL(const std::string& url) = 0;

protected:
    ~AddressPlayer() = default;
};

}  // namespace orvane::player::gui

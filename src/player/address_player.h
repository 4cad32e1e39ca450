// What a station dialog asks of the player: that an address plays. The
// playback controller implements it, so the radio subsystem's windows know
// this one operation and never the main window.
#pragma once

#include <string>

namespace orvane::player {

class AddressPlayer {
public:
    // The stream address becomes a new playlist row and starts at once.
    virtual void play_address(const std::string& address) = 0;

protected:
    ~AddressPlayer() = default;
};

}  // namespace orvane::player

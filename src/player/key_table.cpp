/*
 * Maps a key press to an action from the three arguments alone, with no state kept; the Ctrl
 * combinations are tried first, and a key they don't claim goes on to the tests for N and P.
 */
#include "player/key_table.h"

namespace orvane::player {

KeyAction key_action(int key_code, bool ctrl, bool shift) {
    // Tested in this order; the first row that matches acts.
    if (ctrl) {
        switch (key_code) {
            case 'L': return KeyAction::open_url;
            case 'R': return shift ? KeyAction::public_radios : KeyAction::radios;
            case 'O': return KeyAction::open_file;
            case 'F': return KeyAction::open_dir;
            case 'S': return KeyAction::stop;
            case keys::SPACE: return KeyAction::play_or_pause;
            case keys::RIGHT: return KeyAction::seek_forward;
            case keys::LEFT: return KeyAction::seek_back;
            case keys::UP: return KeyAction::volume_up;
            case keys::DOWN: return KeyAction::volume_down;
            // Leaves only the switch, not the function: Ctrl+N still reaches the tests below and
            // gives next.
            default: break;
        }
    }
    if (key_code == 'N' || key_code == 'n') return KeyAction::next;
    if (key_code == 'P' || key_code == 'p') return KeyAction::previous;
    return KeyAction::pass_on;
}

}  // namespace orvane::player

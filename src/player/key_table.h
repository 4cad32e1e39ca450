// The main window's keyboard shortcuts as a function from a key code and
// its modifiers to what the window does.
#pragma once

namespace orvane::player {

// The toolkit's codes of the non-letter keys in the table (the GUI layer
// checks them against the toolkit's own constants). Letter keys arrive as
// the code of the upper-case letter.
namespace keys {
inline constexpr int SPACE = 32;
inline constexpr int LEFT = 314;
inline constexpr int UP = 315;
inline constexpr int RIGHT = 316;
inline constexpr int DOWN = 317;
}  // namespace keys

enum class KeyAction {
    pass_on,  // not a shortcut: the focused control and the menus get it
    open_url,
    public_radios,
    radios,
    open_file,
    open_dir,
    stop,
    play_or_pause,
    seek_forward,
    seek_back,
    volume_up,
    volume_down,
    next,
    previous,
};

// The first row of the table that the key matches. Shift counts only
// with Ctrl+R; N and P act with any modifiers, the others need Ctrl.
KeyAction key_action(int key_code, bool ctrl, bool shift);

}  // namespace orvane::player

// The desktop's own services that follow what the player plays, one
// implementation per system, each a NowPlayingListener (player/now_playing.h):
//   Linux    an MPRIS 2 player on the session bus, and the screen saver and
//            sleep held through org.freedesktop.ScreenSaver and
//            org.gnome.SessionManager (D-Bus, GDBus)
//   Windows  the system's media transport controls
//   macOS    the now-playing centre and the remote command centre
// (the hold on Windows and macOS is the toolkit's: player/gui/).
// On Linux they run on the GLib main context of the thread that starts
// them, which must be the GUI thread (wxGTK runs that context); without a
// session bus they do nothing and say nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "player/now_playing.h"

namespace orvane::player {

// `commands` is called on the GUI thread or another, `position` on the GUI
// thread only; `window` is the main window's native handle (HWND on
// Windows, unused elsewhere). Never fails: controls the system does not
// offer are left out (one diagnostic line where that is unexpected).
std::unique_ptr<NowPlayingListener> start_media_controls(MediaCommandSink commands,
                                                         PositionSource position,
                                                         std::uintptr_t window);

#if defined(__linux__)
// The hold on the screen saver and sleep over the session bus.
std::unique_ptr<NowPlayingListener> start_session_inhibitor();
#endif

}  // namespace orvane::player

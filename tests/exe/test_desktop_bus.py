#!/usr/bin/env python3
"""The real program on a session bus of its own (dbus-run-session): an MPRIS 2
player that playerctl and gdbus see and drive, whose methods act on the real
window, and the screen saver and sleep held off through a stand-in screen
saver and GNOME session manager while it plays, and only then. Without a
bus the program starts and says nothing of it."""

import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

# Each run on a private session bus, never the desktop's own.
if os.environ.get("ORVANE_TEST_PRIVATE_BUS") != "1":
    os.environ["ORVANE_TEST_PRIVATE_BUS"] = "1"
    os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv])

import desktop  # noqa: E402

MEDIA = os.path.join(os.environ["ORVANE_TEST_DATA"], "media")
TITLE = "Orvane Media Player"
BUS_NAME = "org.mpris.MediaPlayer2.orvane"
PATH = "/org/mpris/MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
STANDIN = os.path.join(os.environ["ORVANE_TEST_SUPPORT"], "screensaver_standin.py")
SCREEN_SAVER = "org.freedesktop.ScreenSaver"
SESSION = "org.gnome.SessionManager"


def media(name):
    return os.path.join(MEDIA, name)


def playerctl(*args):
    return subprocess.run(["playerctl", "--player=orvane", *args], capture_output=True,
                          text=True, timeout=10).stdout.strip()


def gdbus_call(method, *args):
    out = subprocess.run(["gdbus", "call", "--session", "--dest", BUS_NAME, "--object-path", PATH,
                          "--method", method, *args], capture_output=True, text=True, timeout=10)
    return out.stdout.strip() + out.stderr.strip()


def get(interface, name):
    return gdbus_call("org.freedesktop.DBus.Properties.Get", interface, name)


def position():
    """The player's Position in seconds, or -1 when it gives none."""
    try:
        return float(playerctl("position"))
    except ValueError:
        return -1.0


def volume():
    found = re.search(r"<([0-9.]+)>", get(PLAYER, "Volume"))
    return float(found.group(1)) if found else -1.0


def is_minimised(wid):
    out = subprocess.run(["xprop", "-id", wid, "_NET_WM_STATE"], capture_output=True,
                         text=True).stdout
    return "_NET_WM_STATE_HIDDEN" in out


class DesktopBus(unittest.TestCase):
    """Each case starts the program on the test's bus; the screen saver
    cases start the stand-in first."""

    def start(self, args, env=None):
        self.home = tempfile.TemporaryDirectory()
        self.addCleanup(self.home.cleanup)
        self.env = dict(env or os.environ, HOME=self.home.name)
        # A file, not a pipe: the engine's chatter must never fill a pipe.
        self.out = tempfile.NamedTemporaryFile(mode="w+", encoding="utf-8", errors="replace")
        self.addCleanup(self.out.close)
        self.proc = subprocess.Popen([os.environ["ORVANE_EXE"], *args], env=self.env,
                                     stdout=self.out, stderr=subprocess.STDOUT)
        self.addCleanup(self.close)

    def close(self):
        """Closes the window as its close box does; returns the exit status."""
        if self.proc.poll() is None:
            for wid, _ in desktop.windows(self.proc.pid):
                desktop.close_window_id(wid)
            try:
                self.proc.wait(15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        return self.proc.returncode

    def output(self):
        self.out.flush()
        with open(self.out.name, encoding="utf-8", errors="replace") as f:
            return f.read()

    def window_title(self):
        titles = desktop.window_titles(self.proc.pid)
        return titles[0] if titles else None

    def wait_title(self, shown, timeout=30):
        title = TITLE + " - " + shown
        self.assertTrue(desktop.wait_for(lambda: self.window_title() == title, timeout),
                        "window title %r, not %r; output:\n%s"
                        % (self.window_title(), title, self.output()))

    def wait_status(self, status, timeout=15):
        self.assertTrue(desktop.wait_for(lambda: playerctl("status") == status, timeout),
                        "status %r, not %r" % (playerctl("status"), status))

    def test_identity_status_metadata_and_title_after_a_handoff(self):
        self.start([media("video.mp4")])
        self.wait_title("video.mp4")
        self.wait_status("Playing")
        self.assertEqual(get("org.mpris.MediaPlayer2", "Identity"), "(<'Orvane Media Player'>,)")
        self.assertEqual(get("org.mpris.MediaPlayer2", "DesktopEntry"),
                         "(<'invalid.orvane.MediaPlayer'>,)")
        self.assertEqual(playerctl("metadata", "xesam:title"), "video.mp4")
        self.assertEqual(playerctl("metadata", "xesam:url"), "file://" + media("video.mp4"))
        self.assertEqual(playerctl("metadata", "mpris:length"), "30000000")
        self.assertRegex(playerctl("metadata", "mpris:trackid"), r"^'?/org/orvane/MediaPlayer/track/\d+'?$")
        for name in ("CanGoNext", "CanGoPrevious", "CanSeek", "CanPlay", "CanPause"):
            self.assertEqual(get(PLAYER, name), "(<true>,)", name)

        # Each change is announced: a monitor on the bus sees the hand-off's
        # new title arrive in a PropertiesChanged.
        monitor = subprocess.Popen(["gdbus", "monitor", "--session", "--dest", BUS_NAME],
                                   stdout=subprocess.PIPE, text=True)
        self.addCleanup(monitor.kill)
        time.sleep(0.5)
        with tempfile.TemporaryDirectory() as folder:
            handed = os.path.join(folder, "entregado.mp4")
            os.symlink(media("video.mp4"), handed)
            second = desktop.start([handed], env=self.env)
            self.assertEqual(desktop.finish(second)[0], 0)
            self.wait_title("entregado.mp4")
            self.assertTrue(desktop.wait_for(
                lambda: playerctl("metadata", "xesam:title") == "entregado.mp4", 10),
                playerctl("metadata"))
            self.assertEqual(playerctl("metadata", "xesam:url"), "file://" + handed)
        monitor.kill()
        seen = monitor.communicate()[0]
        self.assertIn("PropertiesChanged", seen)
        self.assertIn("entregado.mp4", seen)

    def test_each_method_acts_on_the_window(self):
        with tempfile.TemporaryDirectory() as folder:
            # Two entries that each play long enough to be seen.
            for name in ("a.mp4", "b.mp4"):
                os.symlink(media("video.mp4"), os.path.join(folder, name))
            self.start([os.path.join(folder, "a.mp4"), os.path.join(folder, "b.mp4")])
            self.wait_title("a.mp4")
            self.wait_status("Playing")

            gdbus_call(PLAYER + ".Pause")
            self.wait_status("Paused")
            # Pause again pauses; it does not resume as the window's toggle would.
            gdbus_call(PLAYER + ".Pause")
            time.sleep(1)
            self.assertEqual(playerctl("status"), "Paused")
            gdbus_call(PLAYER + ".Play")
            self.wait_status("Playing")
            gdbus_call(PLAYER + ".PlayPause")
            self.wait_status("Paused")
            gdbus_call(PLAYER + ".PlayPause")
            self.wait_status("Playing")

            before = position()
            gdbus_call(PLAYER + ".Seek", "10000000")
            self.assertTrue(desktop.wait_for(lambda: position() >= before + 9, 5),
                            (before, position()))
            track = playerctl("metadata", "mpris:trackid")
            gdbus_call(PLAYER + ".SetPosition", track, "25000000")
            self.assertTrue(desktop.wait_for(lambda: 24.5 <= position() < 28, 5), position())
            # A position for a track that is not playing changes nothing.
            gdbus_call(PLAYER + ".SetPosition", "/org/orvane/MediaPlayer/track/999", "1000000")
            time.sleep(0.5)
            self.assertGreater(position(), 24)

            gdbus_call(PLAYER + ".Next")
            self.wait_title("b.mp4")
            self.assertTrue(desktop.wait_for(lambda: playerctl("metadata", "xesam:title") == "b.mp4", 5))
            gdbus_call(PLAYER + ".Previous")
            self.wait_title("a.mp4")
            gdbus_call(PLAYER + ".Stop")
            self.wait_status("Stopped")
            gdbus_call(PLAYER + ".Play")
            self.wait_status("Playing")
            self.assertLess(position(), 10)

            playerctl("volume", "0.3")
            self.assertTrue(desktop.wait_for(lambda: abs(volume() - 0.3) < 1e-6, 5),
                            get(PLAYER, "Volume"))

            wid = desktop.windows(self.proc.pid)[0][0]
            subprocess.run(["xdotool", "windowminimize", wid], check=True)
            self.assertTrue(desktop.wait_for(lambda: is_minimised(wid), 5))
            gdbus_call("org.mpris.MediaPlayer2.Raise")
            self.assertTrue(desktop.wait_for(lambda: not is_minimised(wid), 5), "still minimised")
            self.assertEqual(self.close(), 0, self.output())
            self.assertTrue(desktop.wait_for(lambda: playerctl("status") == "", 5),
                            "the player stayed on the bus")

    def test_without_a_session_bus_nothing_fails_or_is_said(self):
        env = {k: v for k, v in os.environ.items() if k != "DBUS_SESSION_BUS_ADDRESS"}
        # Nowhere else to find a bus either.
        runtime = tempfile.TemporaryDirectory()
        self.addCleanup(runtime.cleanup)
        env["XDG_RUNTIME_DIR"] = runtime.name
        self.start([media("video.mp4")], env=env)
        self.wait_title("video.mp4")
        time.sleep(1.5)
        self.assertEqual(self.close(), 0, self.output())
        said = [line for line in self.output().splitlines()
                if re.search(r"D-Bus|dbus|salvapantallas|controles multimedia|GLib-GIO", line)]
        self.assertEqual(said, [])

    # ---- the stand-in screen saver and session manager print each call ----

    def start_standin(self):
        self.standin = subprocess.Popen(["/usr/bin/python3", STANDIN], stdout=subprocess.PIPE,
                                        text=True)
        self.addCleanup(self.standin.kill)
        self.assertEqual(self.standin.stdout.readline().strip(), "ready")
        self.lines = []
        # Cookies held now, by service.
        self.held = {SCREEN_SAVER: {}, SESSION: {}}

    def read_calls(self, until, timeout=15):
        """Reads the stand-in's lines until `until()` holds."""
        os.set_blocking(self.standin.stdout.fileno(), False)
        end = time.monotonic() + timeout
        while not until() and time.monotonic() < end:
            line = self.standin.stdout.readline()
            if not line:
                time.sleep(0.05)
                continue
            self.lines.append(line.strip())
            kind, service, cookie, sender, *rest = line.split(maxsplit=5)
            if kind == "inhibit":
                flags, app = int(rest[0]), rest[1].strip()
                self.held[service][cookie] = (sender, app, flags)
            else:
                self.assertIn(cookie, self.held[service], line)
                del self.held[service][cookie]
        return until()

    def holds(self, service):
        return list(self.held[service].values())

    def assert_holding(self, screen, session_flags):
        """Exactly the program's own holds: the screen saver's or none, and
        the session manager's with `session_flags` (0: none)."""
        def settled():
            return (len(self.holds(SCREEN_SAVER)) == (1 if screen else 0)
                    and [f for _, _, f in self.holds(SESSION)]
                    == ([session_flags] if session_flags else []))
        self.assertTrue(self.read_calls(settled), "calls: %r" % self.lines)
        # Held on: nothing more comes (no second owner, such as the
        # engine's own hold on the screen saver, and no flapping).
        time.sleep(1.5)
        self.read_calls(lambda: False, timeout=0.5)
        self.assertTrue(settled(), "calls: %r" % self.lines)
        for _, app, _ in self.holds(SCREEN_SAVER):
            self.assertEqual(app, "Orvane Media Player")
        for _, app, _ in self.holds(SESSION):
            self.assertEqual(app, "invalid.orvane.MediaPlayer")

    def test_video_holds_the_screen_until_paused_stopped_and_closed(self):
        self.start_standin()
        self.start([media("video.mp4")])
        self.wait_title("video.mp4")
        self.assert_holding(screen=True, session_flags=4 | 8)
        playerctl("pause")
        self.assert_holding(screen=False, session_flags=0)
        playerctl("play")
        self.assert_holding(screen=True, session_flags=4 | 8)
        playerctl("stop")
        self.assert_holding(screen=False, session_flags=0)
        playerctl("play")
        self.assert_holding(screen=True, session_flags=4 | 8)
        self.assertEqual(self.close(), 0, self.output())
        self.assert_holding(screen=False, session_flags=0)

    def test_audio_holds_only_sleep_until_its_end(self):
        # An audio file under a radio's name would do the same; here the
        # machine has no sound device, so it also ends early: the end of the
        # last entry gives the hold back. The longest clip, so that a loaded
        # machine still sees it play before it ends.
        self.start_standin()
        self.start([media("long.mp3")])
        self.assertTrue(self.read_calls(lambda: any(f == 4 for _, _, f in self.holds(SESSION)))
                        or any(line.startswith("inhibit " + SESSION) and line.split()[4] == "4"
                            for line in self.lines),
                        "calls: %r" % self.lines)
        self.assertTrue(self.read_calls(
            lambda: playerctl("status") == "Stopped" and not self.holds(SESSION), 40),
            "calls: %r" % self.lines)
        self.assertFalse(any(SCREEN_SAVER in line for line in self.lines), self.lines)


if __name__ == "__main__":
    unittest.main(verbosity=2)

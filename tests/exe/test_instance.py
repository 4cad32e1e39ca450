#!/usr/bin/env python3
"""One instance per machine: a second launch of the real program hands its
paths to the running window and ends with status 0; connections that are
not such a hand-off change nothing and do not stop later ones."""

import os
import socket
import subprocess
import tempfile
import time
import traceback
import unittest

import desktop

MEDIA = os.path.join(os.environ["ORVANE_TEST_DATA"], "media")
PORT = 50007
TITLE = "Orvane Media Player"
DIAGNOSTIC = "Error en el servidor de instancia: "
OTHER_UID = 65534  # "nobody"; acting as it needs no account of our own
# Loaded now: after the switch to the other user, Python's own library may
# no longer be readable.
"127.0.0.1".encode("idna")


def media(name):
    return os.path.join(MEDIA, name)


def xprop(*args):
    return subprocess.run(["xprop", *args], capture_output=True, text=True).stdout


def is_minimised(wid):
    return "_NET_WM_STATE_HIDDEN" in xprop("-id", wid, "_NET_WM_STATE")


def topmost_window():
    ids = xprop("-root", "_NET_CLIENT_LIST_STACKING").split("#")[-1]
    return int(ids.split(",")[-1].strip(), 16)


def send_raw(data, shut=True):
    """Connects to the instance port as some other local program would;
    returns the open socket. Only the connection must succeed: the instance
    may reset it at once, even before the connect call has seen it made,
    which that call then reports as a reset (a refusal stays a failure)."""
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.settimeout(10)
    try:
        s.connect(("127.0.0.1", PORT))
    except ConnectionResetError:
        return s
    try:
        if data:
            s.sendall(data)
        if shut:
            s.shutdown(socket.SHUT_WR)
    except OSError:
        pass
    return s


def wait_closed(s):
    try:
        while s.recv(64):
            pass
    except OSError:
        pass
    s.close()


class SecondLaunch(unittest.TestCase):
    """A first instance plays video.mp4 (30 s); each test launches again."""

    def setUp(self):
        self.home = tempfile.TemporaryDirectory()
        self.env = dict(os.environ, HOME=self.home.name)
        # A file, not a pipe: the engine's chatter must never fill a pipe
        # and block the running instance.
        self.out = tempfile.NamedTemporaryFile(mode="w+", encoding="utf-8", errors="replace")
        self.first = subprocess.Popen([os.environ["ORVANE_EXE"], media("video.mp4")],
                                      env=self.env, stdout=self.out, stderr=subprocess.STDOUT)
        playing = TITLE + " - video.mp4"
        ids = desktop.wait_for(lambda: desktop.window_ids(playing, self.first.pid), 30)
        if not ids:
            self.first.kill()
            self.fail("the first instance showed no window %r (windows: %r); output:\n%s"
                      % (playing, desktop.window_titles(), self.output()))
        self.wid = ids[0]
        self.addCleanup(self.close_first)

    def close_first(self):
        desktop.close_window(self.title(), self.first.pid)
        try:
            self.first.wait(15)
        except subprocess.TimeoutExpired:
            self.first.kill()
            self.first.wait()
        self.out.close()
        self.home.cleanup()

    def output(self):
        self.out.flush()
        with open(self.out.name, encoding="utf-8", errors="replace") as f:
            return f.read()

    def title(self):
        return desktop.window_title(self.wid)

    def launch(self, args, folder=None):
        """A second launch; returns its exit status once it has ended."""
        proc = desktop.start_in(folder, args, env=self.env)
        shown = desktop.titles_until_exit(proc)
        status, out = desktop.finish(proc, timeout=1)
        self.assertEqual(shown, [], "a second launch must open no window")
        self.assertEqual(status, 0, out)
        return status

    def minimise(self):
        subprocess.run(["xdotool", "windowminimize", self.wid], check=True)
        self.assertTrue(desktop.wait_for(lambda: is_minimised(self.wid), 5))

    def assert_restored_and_raised(self):
        self.assertTrue(desktop.wait_for(lambda: not is_minimised(self.wid), 5), "still minimised")
        self.assertTrue(desktop.wait_for(lambda: topmost_window() == int(self.wid, 16), 5),
                        "not raised above the other windows")

    def assert_handoff_still_taken(self):
        self.launch([media("long.mp3")])
        self.assertTrue(desktop.wait_for(lambda: self.title() == TITLE + " - long.mp3", 10),
                        self.title())

    def test_two_files_are_played_from_the_first_and_the_window_comes_back(self):
        self.minimise()
        self.launch([media("long.mp3"), media("tone1.wav")])
        self.assertTrue(desktop.wait_for(lambda: self.title() == TITLE + " - long.mp3", 10),
                        self.title())
        self.assert_restored_and_raised()
        self.assertNotIn(DIAGNOSTIC, self.output())

    def test_launch_without_arguments_sends_nothing(self):
        self.minimise()
        self.launch([])
        time.sleep(1)
        self.assertTrue(is_minimised(self.wid), "the window must be left alone")
        self.assertEqual(self.title(), TITLE + " - video.mp4")

    def test_names_that_do_not_exist_keep_playback_going_and_raise(self):
        cover = subprocess.Popen(["xmessage", "-geometry", "1500x950+0+0", "cubierta"],
                                 stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (cover.kill(), cover.wait()))
        self.assertTrue(desktop.wait_for(lambda: topmost_window() != int(self.wid, 16), 5))
        with tempfile.TemporaryDirectory() as folder:
            # A stream address becomes a path under the launch folder.
            self.launch(["no-existe.mp3", "http://radio.invalid/stream"], folder=folder)
        self.assert_restored_and_raised()
        time.sleep(1)
        self.assertEqual(self.title(), TITLE + " - video.mp4")

    def test_connection_from_another_user_changes_nothing(self):
        if os.geteuid() != 0:
            self.skipTest("acting as another user needs root; not run as root")
        self.minimise()
        child = os.fork()
        if child == 0:
            status = 1
            try:
                os.setgid(OTHER_UID)
                os.setuid(OTHER_UID)
                wait_closed(send_raw(media("long.mp3").encode()))
                status = 0
            except BaseException:
                traceback.print_exc()
            finally:
                os._exit(status)
        self.assertEqual(os.waitpid(child, 0)[1], 0, "the other user's connection failed")
        self.assertTrue(desktop.wait_for(lambda: DIAGNOSTIC in self.output(), 5), self.output())
        self.assertIn("otro usuario", self.output())
        self.assertEqual(self.title(), TITLE + " - video.mp4")
        self.assertTrue(is_minimised(self.wid))
        self.assert_handoff_still_taken()

    def test_silent_connection_does_not_stop_a_following_handoff(self):
        silent = send_raw(b"", shut=False)
        self.addCleanup(silent.close)
        self.assert_handoff_still_taken()
        self.assertIn(DIAGNOSTIC, self.output())

    def test_malformed_message_does_not_stop_the_listener(self):
        wait_closed(send_raw(b"/m/\xff\xfe|/m/b.mp3"))
        self.assertTrue(desktop.wait_for(lambda: "UTF-8" in self.output(), 5), self.output())
        self.assertEqual(self.title(), TITLE + " - video.mp4")
        self.assert_handoff_still_taken()


class PortHeldByAnotherProgram(unittest.TestCase):
    def test_every_launch_ends_with_zero_and_no_window(self):
        holder = socket.socket()
        holder.bind(("127.0.0.1", PORT))
        holder.listen(5)  # and never accepts
        self.addCleanup(holder.close)
        home = tempfile.TemporaryDirectory()
        self.addCleanup(home.cleanup)
        env = dict(os.environ, HOME=home.name)
        for args in ([], [media("tone1.wav")]):
            proc = desktop.start(args, env=env)
            shown = desktop.titles_until_exit(proc)
            status, out = desktop.finish(proc)
            self.assertEqual(status, 0, out)
            self.assertEqual(shown, [])


if __name__ == "__main__":
    unittest.main(verbosity=2)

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


# A program of another user holding the port: it takes one connection and
# prints how many bytes it was sent.
HOLDER = """
import socket
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 50007))
s.listen(5)
print("listo", flush=True)
c, _ = s.accept()
c.settimeout(10)
n = 0
try:
    while True:
        got = c.recv(4096)
        if not got:
            break
        n += len(got)
except OSError:
    pass
print(n, flush=True)
"""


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

    def test_flood_of_refused_connections_writes_few_lines(self):
        if os.geteuid() != 0:
            self.skipTest("acting as another user needs root; not run as root")
        child = os.fork()
        if child == 0:
            status = 1
            try:
                os.setgid(OTHER_UID)
                os.setuid(OTHER_UID)
                for _ in range(200):
                    wait_closed(send_raw(b""))
                status = 0
            except BaseException:
                traceback.print_exc()
            finally:
                os._exit(status)
        self.assertEqual(os.waitpid(child, 0)[1], 0, "the other user's connections failed")
        refused = DIAGNOSTIC + "conexión rechazada: el remitente es de otro usuario"
        self.assertTrue(desktop.wait_for(lambda: "repeticiones de: " + refused in self.output(), 5),
                        self.output()[-2000:])
        written = [line for line in self.output().splitlines() if line == refused]
        self.assertLess(len(written), 50, "every refusal was written")
        self.assert_handoff_still_taken()

    def test_silent_connection_does_not_stop_a_following_handoff(self):
        silent = send_raw(b"", shut=False)
        self.addCleanup(silent.close)
        self.assert_handoff_still_taken()
        # Taken beside it, not after it: the silent one is given up later.
        self.assertNotIn("a tiempo", self.output())
        self.assertTrue(desktop.wait_for(lambda: "a tiempo" in self.output(), 10), self.output()[-2000:])

    def test_launch_is_handed_over_beside_many_idle_connections(self):
        idle = [send_raw(b"", shut=False) for _ in range(200)]
        self.addCleanup(lambda: [s.close() for s in idle])
        start = time.monotonic()
        self.launch([media("long.mp3")])
        ended = time.monotonic() - start
        self.assertTrue(desktop.wait_for(lambda: self.title() == TITLE + " - long.mp3", 10),
                        self.title())
        taken = time.monotonic() - start
        print("[ figure ] second launch beside 200 idle connections: ended after %.2f s, "
              "title changed after %.2f s" % (ended, taken), flush=True)
        # Handed over before any idle connection was given up.
        self.assertNotIn("a tiempo", self.output())

    def test_web_request_is_no_handoff(self):
        # What a web page could make a browser send to the port.
        request = b"GET /x|" + media("long.mp3").encode() + b"|y HTTP/1.1\r\nHost: 127.0.0.1:50007\r\n\r\n"
        wait_closed(send_raw(request))
        self.assertTrue(desktop.wait_for(lambda: "no es una entrega" in self.output(), 5),
                        self.output()[-2000:])
        time.sleep(1)
        self.assertEqual(self.title(), TITLE + " - video.mp4")
        self.assert_handoff_still_taken()

    def test_another_users_launch_opens_its_own_window(self):
        if os.geteuid() != 0:
            self.skipTest("acting as another user needs root; not run as root")
        home = tempfile.TemporaryDirectory()
        self.addCleanup(home.cleanup)
        os.chown(home.name, OTHER_UID, OTHER_UID)
        out = tempfile.TemporaryFile()
        self.addCleanup(out.close)
        other = subprocess.Popen([os.environ["ORVANE_EXE"], media("long.mp3")],
                                 env=dict(os.environ, HOME=home.name), user=OTHER_UID,
                                 group=OTHER_UID, extra_groups=[], stdout=out,
                                 stderr=subprocess.STDOUT)
        self.addCleanup(lambda: (other.kill(), other.wait()))
        playing = TITLE + " - long.mp3"
        ids = desktop.wait_for(lambda: desktop.window_ids(playing, other.pid), 30)
        out.seek(0)
        self.assertTrue(ids, "the other user's launch showed no window %r; output:\n%s"
                        % (desktop.window_titles(), out.read()[-3000:]))
        # Refused by this user's instance, which goes on as it was.
        self.assertIn("otro usuario", self.output())
        self.assertEqual(self.title(), TITLE + " - video.mp4")
        desktop.close_window_id(ids[0])
        self.assertEqual(other.wait(15), 0)
        self.assert_handoff_still_taken()

    def test_malformed_message_does_not_stop_the_listener(self):
        wait_closed(send_raw(b"/m/\xff\xfe|/m/b.mp3"))
        self.assertTrue(desktop.wait_for(lambda: "UTF-8" in self.output(), 5), self.output())
        self.assertEqual(self.title(), TITLE + " - video.mp4")
        self.assert_handoff_still_taken()


def tcp_states_on(port):
    """The states (hex, as the kernel prints them) of the TCP sockets whose
    own end is 127.0.0.1:port."""
    own = "0100007F:%04X" % port
    with open("/proc/net/tcp") as table:
        return [f[3] for f in (line.split() for line in list(table)[1:]) if f[1] == own]


class InstanceEndedWhileServing(unittest.TestCase):
    def test_next_launch_opens_its_window(self):
        home = tempfile.TemporaryDirectory()
        self.addCleanup(home.cleanup)
        env = dict(os.environ, HOME=home.name)
        first = desktop.start([media("long.mp3")], env=env)
        self.addCleanup(lambda: desktop.stop(first))
        playing = TITLE + " - long.mp3"
        ids = desktop.wait_for(lambda: desktop.window_ids(playing, first.pid), 30)
        self.assertTrue(ids)
        # A connection that the instance is still serving when it ends: its
        # end of it is left waiting to expire on the port.
        silent = send_raw(b"", shut=False)
        time.sleep(0.5)
        desktop.close_window_id(ids[0])
        self.assertEqual(desktop.finish(first)[0], 0)
        wait_closed(silent)
        self.assertTrue(desktop.wait_for(lambda: "06" in tcp_states_on(PORT), 5),
                        "no TIME-WAIT left on the port: %r" % tcp_states_on(PORT))

        second = desktop.start([media("tone1.wav")], env=env)
        self.addCleanup(lambda: desktop.stop(second))
        self.assertTrue(desktop.wait_for(
            lambda: desktop.window_ids(TITLE + " - tone1.wav", second.pid), 30),
            "the next launch took the expiring connection for a running instance")


class PortHeldByAnotherProgram(unittest.TestCase):
    def test_another_users_holder_gets_nothing(self):
        if os.geteuid() != 0:
            self.skipTest("acting as another user needs root; not run as root")
        holder = subprocess.Popen(
            ["/usr/bin/python3", "-c", HOLDER], user=OTHER_UID, group=OTHER_UID, extra_groups=[],
            stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (holder.kill(), holder.wait()))
        self.assertEqual(holder.stdout.readline().strip(), "listo")
        home = tempfile.TemporaryDirectory()
        self.addCleanup(home.cleanup)
        proc = desktop.start([media("tone1.wav")], env=dict(os.environ, HOME=home.name))
        shown = desktop.titles_until_exit(proc)
        status, out = desktop.finish(proc)
        self.assertEqual(status, 0, out)
        self.assertEqual(shown, [])
        self.assertEqual(holder.stdout.readline().strip(), "0", "the holder read the paths")

    def test_every_launch_ends_with_zero_and_no_window(self):
        holder = socket.socket()
        # Even one that shares addresses is a live listener, which no
        # launch binds over.
        holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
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

#!/usr/bin/env python3
"""Diagnostic lines from the real program never block or end it, wherever
its standard output leads (closed, a pipe whose reader has gone, a full
pipe nobody reads), and a flood of repeated lines is cut down to a few and
a count."""

import os
import re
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
SERVER_LINE = "Error en el servidor de instancia: "
OTHER_UID = 65534  # "nobody"
"127.0.0.1".encode("idna")  # loaded before the switch to the other user


def media(name):
    return os.path.join(MEDIA, name)


def full_pipe():
    """A pipe already filled to the brim, left blocking: the next write to
    it waits until someone reads, and nobody will."""
    r, w = os.pipe()
    os.set_blocking(w, False)
    try:
        while True:
            os.write(w, b"x" * 4096)
    except BlockingIOError:
        pass
    os.set_blocking(w, True)
    return r, w


class Outputs(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.TemporaryDirectory()
        self.addCleanup(self.home.cleanup)
        self.errors = tempfile.TemporaryFile()
        self.addCleanup(self.errors.close)

    def start(self, args, stdout, close_stdout=False, env=None):
        return subprocess.Popen(
            [os.environ["ORVANE_EXE"], *args], env=env, stdout=stdout, stderr=self.errors,
            preexec_fn=(lambda: os.close(1)) if close_stdout else None)

    def run_session(self, stdout, close_stdout, env):
        """Starts, plays, takes a second launch's file and ends as a user
        would have it, with standard output set up as given."""
        first = self.start([media("video.mp4")], stdout, close_stdout, env)
        try:
            playing = desktop.wait_for(
                lambda: desktop.window_ids(TITLE + " - video.mp4", first.pid), 30)
            self.assertTrue(playing, "no window playing video.mp4; windows: %r, still running: %r"
                            % (desktop.window_titles(), first.poll() is None))
            second = self.start([media("long.mp3")], stdout, close_stdout, env)
            self.assertEqual(second.wait(15), 0)
            self.assertTrue(desktop.wait_for(
                lambda: desktop.window_title(playing[0]) == TITLE + " - long.mp3", 10),
                desktop.window_title(playing[0]))
            desktop.close_window_id(playing[0])
            self.assertEqual(first.wait(15), 0)
        finally:
            if first.poll() is None:
                first.kill()
                first.wait()

    def test_no_output_stops_the_program(self):
        # The data folder cannot be made under a plain file, and the notice
        # server is closed: both are reported at start and at every attempt.
        env = dict(os.environ, HOME="/dev/null")
        r, w = os.pipe()
        os.close(r)
        cases = [("closed", None, True),
                 ("broken pipe", w, False)]
        full_r, full_w = full_pipe()
        cases.append(("full pipe", full_w, False))
        try:
            for name, stdout, close_stdout in cases:
                with self.subTest(name):
                    self.run_session(stdout, close_stdout, env)
        finally:
            for fd in (w, full_r, full_w):
                os.close(fd)

    def test_closed_output_is_not_taken_by_a_file(self):
        # Writing the lines to whatever the program opened first would
        # corrupt it; the lines must go nowhere instead.
        env = dict(os.environ, HOME=self.home.name)
        with open(os.path.join(self.home.name, "Orvane Media Player"), "w"):
            pass  # a file where the folder belongs: every use reports it
        self.run_session(None, True, env)
        with open(os.path.join(self.home.name, "Orvane Media Player")) as f:
            self.assertEqual(f.read(), "")


class Flood(unittest.TestCase):
    def test_repeated_lines_are_cut_down_and_counted(self):
        if os.geteuid() != 0:
            self.skipTest("acting as another user needs root; not run as root")
        home = tempfile.TemporaryDirectory()
        self.addCleanup(home.cleanup)
        out = tempfile.NamedTemporaryFile()
        self.addCleanup(out.close)
        env = dict(os.environ, HOME=home.name)
        first = subprocess.Popen([os.environ["ORVANE_EXE"], media("video.mp4")], env=env,
                                 stdout=out, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (first.poll() is None and first.kill(), first.wait()))
        ids = desktop.wait_for(lambda: desktop.window_ids(TITLE + " - video.mp4", first.pid), 30)
        self.assertTrue(ids)

        # Another user connects as fast as it can for two seconds, each time
        # waiting for the refusal, which writes the same line every time.
        r, w = os.pipe()
        child = os.fork()
        if child == 0:
            made = 0
            try:
                os.close(r)
                os.setgid(OTHER_UID)
                os.setuid(OTHER_UID)
                end = time.monotonic() + 2
                while time.monotonic() < end:
                    with socket.socket() as s:
                        s.settimeout(5)
                        try:
                            s.connect(("127.0.0.1", PORT))
                            made += 1
                            s.recv(16)
                        except OSError:
                            pass
            except BaseException:
                traceback.print_exc()
            finally:
                os.write(w, str(made).encode())
                os._exit(0)
        os.close(w)
        os.waitpid(child, 0)
        with os.fdopen(r) as f:
            made = int(f.read() or 0)
        self.assertGreater(made, 500, "too few connections to make a flood")

        def report():
            with open(out.name, encoding="utf-8", errors="replace") as f:
                text = f.read()
            written = [l for l in text.splitlines() if l.startswith(SERVER_LINE)]
            counts = re.findall(r"^Se omitieron (\d+) repeticiones de: " + SERVER_LINE, text, re.M)
            return text, written, sum(int(n) for n in counts)
        # The last count comes once the flood has been quiet for a moment.
        desktop.wait_for(lambda: len(report()[1]) + report()[2] >= made, 5)
        text, written, dropped = report()
        # Five a second at most, over the flood and the wait after it.
        self.assertLessEqual(len(written), 5 * 8, text)
        self.assertGreaterEqual(len(written) + dropped, made, text)

        # The listener is still there for the user's own launches.
        second = subprocess.Popen([os.environ["ORVANE_EXE"], media("long.mp3")], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.assertEqual(second.wait(15), 0)
        self.assertTrue(desktop.wait_for(
            lambda: desktop.window_title(ids[0]) == TITLE + " - long.mp3", 10))
        desktop.close_window_id(ids[0])
        self.assertEqual(first.wait(15), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)

#!/usr/bin/env python3
"""The real program: it plays what its command line names, ends with status
0 when its window is closed, and ends with status 1 after the engine error
box when the engine cannot be loaded."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import desktop

MEDIA = os.path.join(os.environ["ORVANE_TEST_DATA"], "media")


class Startup(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.TemporaryDirectory()
        self.env = dict(os.environ, HOME=self.home.name)

    def tearDown(self):
        self.home.cleanup()

    def test_plays_the_argument_and_ends_with_zero_when_closed(self):
        # A relative argument is taken against the launch folder, even
        # though the program moves to its own folder afterwards.
        proc = desktop.start_in(MEDIA, ["tone1.wav"], env=self.env)
        title = "Orvane Media Player - tone1.wav"
        found = desktop.wait_for(lambda: title in desktop.window_titles(proc.pid), 30)
        if not found:
            status, out = desktop.finish(proc, timeout=1)
            self.fail("no window titled %r; output:\n%s" % (title, out))
        desktop.close_window(title, proc.pid)
        status, out = desktop.finish(proc)
        self.assertEqual(status, 0, out)
        self.assertTrue(os.path.isdir(os.path.join(self.home.name, "Orvane Media Player")))

    def test_arguments_reach_the_window_untouched_by_the_toolkit(self):
        # A Latin-1 file name (its stray byte shown as the replacement
        # character), and a name that the toolkit would take for
        # one of its own options: each plays as the file it names, with no box before
        # the window.
        cases = [
            (b"caf\xe9.wav", "caf\ufffd.wav"),
            (b"--display=ninguna.wav", "--display=ninguna.wav"),
        ]
        folder = os.path.join(self.home.name, "musica")
        os.mkdir(folder)
        for raw, shown in cases:
            with self.subTest(name=raw):
                shutil.copy(os.path.join(MEDIA, "tone1.wav"), os.path.join(os.fsencode(folder), raw))
                proc = subprocess.Popen([os.environ["ORVANE_EXE"], raw], cwd=folder, env=self.env,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                title = "Orvane Media Player - " + shown
                found = desktop.wait_for(lambda: title in desktop.window_titles(proc.pid), 30)
                titles = desktop.window_titles(proc.pid)
                if found:
                    desktop.close_window(title, proc.pid)
                try:
                    out, _ = proc.communicate(timeout=15)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    out, _ = proc.communicate()
                text = out.decode("utf-8", "replace")
                self.assertTrue(found, "no window %r (saw %r); output:\n%s" % (title, titles, text))
                self.assertEqual(titles, [title])
                self.assertEqual(proc.returncode, 0, text)
                self.assertNotIn("Unicode", text)

    @unittest.skipUnless(shutil.which("ldd"), "needs ldd")
    def test_launcher_loads_no_gui_library(self):
        # A second launch ends in the launcher: it must not pay for the
        # toolkit it never uses.
        libs = subprocess.run(["ldd", os.environ["ORVANE_EXE"]], capture_output=True,
                              text=True).stdout
        gui = [line.strip() for line in libs.splitlines()
               if any(name in line for name in ("libwx_", "libgtk", "libgdk", "libX11", "libcurl"))]
        self.assertEqual(gui, [])

    def test_missing_engine_shows_the_box_and_ends_with_one(self):
        env = dict(self.env, ORVANE_LIBVLC="/nonexistent/libvlc.so.5")
        proc = desktop.start([os.path.join(MEDIA, "tone1.wav")], env=env)
        found = desktop.wait_for(lambda: "Error de VLC" in desktop.window_titles(proc.pid), 30)
        if not found:
            status, out = desktop.finish(proc, timeout=1)
            self.fail("no engine error box; output:\n%s" % out)
        # No main window is ever shown behind the box.
        self.assertNotIn("Orvane Media Player", desktop.window_titles(proc.pid))
        desktop.close_window("Error de VLC", proc.pid)
        status, out = desktop.finish(proc)
        self.assertEqual(status, 1, out)


if __name__ == "__main__":
    unittest.main(verbosity=2)

#!/usr/bin/env python3
"""The real program: it plays what its command line names, ends with status
0 when its window is closed, and ends with status 1 after the engine error
box when the engine cannot be loaded."""

import os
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

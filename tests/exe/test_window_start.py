#!/usr/bin/env python3
"""The real program's window at its start: the toolkit has nothing to warn
about while it builds, shows and lays out the window and plays into it."""

import os
import re
import tempfile
import time
import unittest

import desktop

MEDIA = os.path.join(os.environ["ORVANE_TEST_DATA"], "media")
# What GTK and the libraries under it print through GLib's log.
TOOLKIT_WARNING = re.compile(r"\b(Gtk|Gdk|GdkPixbuf|GLib|GLib-GObject|GLib-GIO|Pango|Atk)-(WARNING|CRITICAL)")


class WindowStart(unittest.TestCase):
    def test_no_toolkit_warning_while_the_window_starts_and_plays(self):
        with tempfile.TemporaryDirectory() as home:
            env = dict(os.environ, HOME=home)
            proc = desktop.start([os.path.join(MEDIA, "video.mp4")], env=env)
            title = "Orvane Media Player - video.mp4"
            found = desktop.wait_for(lambda: title in desktop.window_titles(proc.pid), 30)
            if found:
                # A few refresh ticks move the position slider meanwhile.
                time.sleep(2)
                desktop.close_window(title, proc.pid)
            status, out = desktop.finish(proc)
            self.assertTrue(found, "no window titled %r; output:\n%s" % (title, out))
            self.assertEqual(status, 0, out)
            warnings = [line for line in out.splitlines() if TOOLKIT_WARNING.search(line)]
            self.assertEqual(warnings, [])


if __name__ == "__main__":
    unittest.main(verbosity=2)

#!/usr/bin/env python3
"""The real program on a display that GTK scales by two (GDK_SCALE=2, as a
high-density screen): its logical 1100 x 750 window is 2200 x 1500 pixels
on the screen, and it hands the window manager its own icon."""

import os
import re
import subprocess
import tempfile
import unittest

import desktop

MEDIA = os.path.join(os.environ["ORVANE_TEST_DATA"], "media")
TITLE = "Orvane Media Player - tone1.wav"


class ScaledDisplay(unittest.TestCase):
    def test_window_doubles_and_carries_its_icon(self):
        with tempfile.TemporaryDirectory() as home:
            env = dict(os.environ, HOME=home, GDK_SCALE="2")
            proc = desktop.start_in(MEDIA, ["tone1.wav"], env=env)
            try:
                ids = desktop.wait_for(lambda: desktop.window_ids(TITLE, proc.pid), 30)
                self.assertTrue(ids, "no window titled %r" % TITLE)
                info = subprocess.run(["xwininfo", "-id", ids[0]], capture_output=True,
                                      text=True, check=True).stdout
                size = [int(re.search(r"%s: (\d+)" % k, info).group(1)) for k in ("Width", "Height")]
                self.assertEqual(size, [2200, 1500])
                icon = subprocess.run(["xprop", "-id", ids[0], "-notype", "32c", "_NET_WM_ICON"],
                                      capture_output=True, text=True, check=False).stdout
                values = [int(v) for v in re.findall(r"\d+", icon.partition("=")[2])]
                sizes = []
                while len(values) >= 2:
                    sizes.append(values[0])
                    values = values[2 + values[0] * values[1]:]
                self.assertEqual(sizes, [16, 24, 32, 48, 64, 128, 256])
                desktop.close_window(TITLE, proc.pid)
                status, out = desktop.finish(proc)
                self.assertEqual(status, 0, out)
            finally:
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()


if __name__ == "__main__":
    unittest.main(verbosity=2)

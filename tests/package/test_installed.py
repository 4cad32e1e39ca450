#!/usr/bin/env python3
"""The program as the Debian package installs it: found on PATH, every
library it links present, and started once it shows its window and plays."""

import os
import shutil
import subprocess
import tempfile
import unittest

import desktop

MEDIA = os.path.join(os.environ["ORVANE_TEST_DATA"], "media")
TITLE = "Orvane Media Player"


class Installed(unittest.TestCase):
    def test_starts_from_path_and_plays(self):
        exe = shutil.which("orvane-media-player")
        self.assertEqual(exe, "/usr/bin/orvane-media-player")
        for program in (exe, "/usr/lib/orvane-media-player/orvane-media-player-gui"):
            libs = subprocess.run(["ldd", program], capture_output=True, text=True,
                                  check=True).stdout
            self.assertNotIn("not found", libs, program)

        with tempfile.TemporaryDirectory() as home:
            env = dict(os.environ, HOME=home)
            proc = subprocess.Popen(["orvane-media-player", os.path.join(MEDIA, "video.mp4")],
                                    env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                    text=True, errors="replace")
            ids = desktop.wait_for(
                lambda: desktop.window_ids(TITLE + " - video.mp4", proc.pid), 30)
            if not ids:
                proc.kill()
            else:
                desktop.close_window_id(ids[0])
            status, out = desktop.finish(proc)
            self.assertTrue(ids, "no window playing video.mp4; output:\n" + out)
            self.assertEqual(status, 0, out)


if __name__ == "__main__":
    unittest.main(verbosity=2)

#!/usr/bin/env python3
"""Launched from its menu entry, as a desktop does it (gio reads the entry
and expands its Exec line), the program behaves as a launch from a shell
with the same files: the files selected together land in one window, and a
later launch from the entry hands its files to that window."""

import os
import shutil
import subprocess
import tempfile
import unittest

import desktop

MEDIA = os.path.join(os.environ["ORVANE_TEST_DATA"], "media")
TITLE = "Orvane Media Player"
ENTRY = os.environ.get("ORVANE_DESKTOP_ENTRY") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "data",
    "invalid.orvane.MediaPlayer.desktop")


def player_windows():
    return [(wid, title) for wid, title in desktop.windows()
            if title == TITLE or title.startswith(TITLE + " - ")]


class DesktopEntry(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="carpeta con espacios ")
        self.addCleanup(self.folder.cleanup)
        self.env = dict(os.environ, HOME=self.folder.name)
        # The entry names the program by its bare name, found on PATH, as an
        # installed one is.
        exe_dir = os.path.dirname(os.environ["ORVANE_EXE"])
        self.env["PATH"] = exe_dir + os.pathsep + self.env.get("PATH", "")
        self.assertEqual(shutil.which("orvane-media-player", path=self.env["PATH"]),
                         os.path.join(exe_dir, "orvane-media-player"))
        self.addCleanup(self.close_all)

    def close_all(self):
        for wid, _ in player_windows():
            desktop.close_window_id(wid)
        desktop.wait_for(lambda: not player_windows(), 15)

    def launch(self, *files):
        # gio starts the program and returns; the program's output is its own.
        subprocess.run(["gio", "launch", ENTRY, *files], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)

    def wait_title(self, wid, title):
        self.assertTrue(desktop.wait_for(lambda: desktop.window_title(wid) == title, 15),
                        "title %r, windows %r" % (desktop.window_title(wid), player_windows()))

    def test_files_selected_together_share_one_window_and_later_ones_are_handed_over(self):
        song = os.path.join(self.folder.name, "mi canción larga.mp3")
        os.symlink(os.path.join(MEDIA, "long.mp3"), song)
        self.launch(song, os.path.join(MEDIA, "video.mp4"))
        shown = desktop.wait_for(player_windows, 30)
        self.assertEqual(len(shown), 1, shown)
        wid = shown[0][0]
        self.wait_title(wid, TITLE + " - mi canción larga.mp3")
        # The second file is the next entry of the same playlist: a launch
        # per file would have handed it over and replaced the first.
        subprocess.run(["xdotool", "windowactivate", "--sync", wid, "key", "n"], check=True)
        self.wait_title(wid, TITLE + " - video.mp4")

        self.launch(os.path.join(MEDIA, "long.mp3"))
        self.wait_title(wid, TITLE + " - long.mp3")
        self.assertEqual([w for w, _ in player_windows()], [wid])


if __name__ == "__main__":
    unittest.main(verbosity=2)

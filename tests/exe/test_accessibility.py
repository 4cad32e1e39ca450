#!/usr/bin/env python3
"""The window as a screen reader finds it through AT-SPI on a session bus
of its own: each control's role and Spanish name, its tooltip as the
description, and the position slider's value said as a time."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

# pyatspi is the system's: run under the system's interpreter inside a
# fresh session bus (the accessibility bus is started on it on demand).
if os.environ.get("ORVANE_A11Y_BUS") != "1":
    env = dict(os.environ, ORVANE_A11Y_BUS="1")
    os.execvpe("dbus-run-session", ["dbus-run-session", "--", "/usr/bin/python3"] + sys.argv, env)

import time  # noqa: E402

import gi  # noqa: E402
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
import pyatspi  # noqa: E402

MEDIA = os.path.join(os.environ["ORVANE_TEST_DATA"], "media")


def nodes(obj):
    yield obj
    for child in obj:
        if child is not None:
            yield from nodes(child)


class Accessible(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.TemporaryDirectory()
        self.proc = subprocess.Popen(
            [os.environ["ORVANE_EXE"], os.path.join(MEDIA, "video.mp4")],
            env=dict(os.environ, HOME=self.home.name),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def tearDown(self):
        self.proc.terminate()
        self.proc.wait(10)
        self.home.cleanup()

    def window(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == "orvane-media-player":
                    for frame in app:
                        if frame is not None and frame.name.startswith("Orvane Media Player - "):
                            return frame
            time.sleep(0.2)
        self.fail("the window never appeared on the accessibility bus")

    def test_controls_have_spanish_names_roles_and_tooltips(self):
        frame = self.window()
        found = {}
        for node in nodes(frame):
            found.setdefault((node.getRoleName(), node.name), node)
        expected = [("push button", label) for label in
                    ["Anterior", "Reproducir", "Pausar", "Detener", "Siguiente",
                     "Activar Repetición"]]
        expected += [("toggle button", "Aleatorio"), ("slider", "Posición"),
                     ("slider", "Volumen"), ("scroll pane", "Lista de reproducción"),
                     ("panel", "Vídeo"), ("menu", "Ver"), ("menu item", "Pantalla completa"),
                     ("menu item", "Silenciar")]
        for role, name in expected:
            self.assertIn((role, name), found, "no %s named %r" % (role, name))
            if role not in ("menu", "menu item"):
                self.assertEqual(found[(role, name)].description, name, "tooltip of " + name)

    def test_position_slider_says_the_time(self):
        frame = self.window()
        slider = next(n for n in nodes(frame) if n.getRoleName() == "slider" and n.name == "Posición")
        # The clip lasts 30 s; the text follows playback as it goes on.
        deadline = time.monotonic() + 20
        text = ""
        while time.monotonic() < deadline:
            text = Atspi.Value.get_text(slider) or ""
            if text.endswith(" de 0:30") and not text.startswith("0:00"):
                break
            time.sleep(0.3)
        self.assertRegex(text, r"^0:[0-9]{2} de 0:30$")
        self.assertNotEqual(text, "0:00 de 0:30")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:])

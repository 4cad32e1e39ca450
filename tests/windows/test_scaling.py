#!/usr/bin/env python3
"""The Windows program under Wine at 100, 150 and 200 % (the prefix's
LogPixels), judged by what the screen shows: the window's physical size
grows with the scale, every button's label is drawn whole and clear of its
edges, the two station dialogs keep their controls whole inside them; the
executable's first icon group is the program's own icon (drawn from the
same SVG), and so is the icon each window hands the system (WM_SETICON).
Wine answers WM_GETICON only inside the window's own process; what the
window set is read where Wine hands it on, the X window's _NET_WM_ICON."""

import json
import os
import re
import subprocess
import unittest

import desktop
import wine
from https_server import TestServer, test_ca_file
from test_program import WineProgram, activate, key

PROBE = os.environ["ORVANE_WINDOW_PROBE"]
ICONS = os.path.join(os.path.dirname(__file__), "..", "..", "data", "icons")
SVG = os.path.join(ICONS, "invalid.orvane.MediaPlayer.svg")
TITLE = "Orvane Media Player"
STATIONS = "Gestionar Emisoras de Radio"
DIRECTORY = "Radios publicadas en Orvane Media Server"


def set_log_pixels(dpi):
    subprocess.run([wine.WINE, "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                    "/t", "REG_DWORD", "/d", str(dpi), "/f"], env=wine.wine_env(), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def probe(*args):
    return subprocess.run([wine.WINE, PROBE, *args], env=wine.wine_env(), capture_output=True,
                          text=True, encoding="utf-8", check=False)


def describe(title):
    out = probe("window", title)
    if out.returncode != 0:
        return None
    return json.loads(out.stdout)


class Screen:
    """One picture of the whole display, read as RGB."""

    def __init__(self):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True,
                              check=True).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+\d+\s", data)
        self.width, self.height = int(header.group(1)), int(header.group(2))
        self.pixels = data[header.end():]

    def rgb(self, x, y):
        i = 3 * (y * self.width + x)
        return self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]

    def ink(self, rect, is_ink, margin=0):
        """(count, left, right) of the pixels in `rect` (screen x, y, w, h)
        that `is_ink` picks, `margin` pixels in from its edges; left and
        right from the rectangle's own left edge."""
        x0, y0, w, h = rect
        count, left, right = 0, None, None
        for y in range(y0 + margin, y0 + h - margin):
            for x in range(x0 + margin, x0 + w - margin):
                if is_ink(self.rgb(x, y)):
                    count += 1
                    left = x - x0 if left is None else min(left, x - x0)
                    right = x - x0 if right is None else max(right, x - x0)
        return count, left, right


def dark(p):
    # The label's black, not the grey of the button's bevel (#696969).
    return max(p) < 90


def white(p):
    return min(p) > 160


def inside(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return x >= ox and y >= oy and x + w <= ox + ow and y + h <= oy + oh


def grey_rendering(size, svg=SVG):
    """The SVG drawn at `size` over grey #808080, as raw RGB bytes."""
    png = subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), svg],
                         capture_output=True, check=True).stdout
    return subprocess.run(["convert", "png:-", "-background", "#808080", "-alpha", "remove",
                           "-depth", "8", "rgb:-"], input=png, capture_output=True,
                          check=True).stdout


def wm_icons(wid):
    """The icons of the X window `wid` (_NET_WM_ICON) by size, each as raw
    RGB bytes laid over grey #808080."""
    out = subprocess.run(["xprop", "-id", wid, "-notype", "32c", "_NET_WM_ICON"],
                         capture_output=True, text=True, check=False).stdout
    values = [int(v) for v in re.findall(r"\d+", out.partition("=")[2])]
    icons = {}
    while len(values) >= 2:
        w, h = values[0], values[1]
        pixels, values = values[2:2 + w * h], values[2 + w * h:]
        rgb = bytearray()
        for p in pixels:
            a = p >> 24 & 0xff
            for c in (p >> 16 & 0xff, p >> 8 & 0xff, p & 0xff):
                rgb.append((c * a + 0x80 * (255 - a)) // 255)
        icons[w] = bytes(rgb)
    return icons


def mean_difference(a, b):
    return sum(abs(x - y) for x, y in zip(a, b)) / max(len(a), 1)


class Scaling(WineProgram):
    def setUp(self):
        super().setUp()
        self.addCleanup(set_log_pixels, 96)

    def label_faults(self, screen, control, is_ink, inset):
        """What is wrong with how `control`'s label is drawn: nothing (an
        empty text) when the ink is as wide as the text (without its
        trailing blanks) and, for a button, clear of its edges (the bevel,
        4 px, is left out)."""
        margin = 4 if inset else 0
        count, left, right = screen.ink(control["rect"], is_ink, margin=margin)
        width = control["ink_width"]
        if count <= 30:
            return "%r: no label drawn (%d px of ink)" % (control["text"], count)
        drawn = right - left + 1
        faults = []
        if not width - 6 <= drawn <= width + 2:
            faults.append("ink %d px wide for a text of %d px" % (drawn, width))
        if inset and (left < 6 or right > control["rect"][2] - 7):
            faults.append("ink from x %d to %d in a control of %d px"
                          % (left, right, control["rect"][2]))
        return "%r: %s" % (control["text"], ", ".join(faults)) if faults else ""

    def whole_labels(self, title, expected, is_ink=dark, cls="Button"):
        """Waits until every control of class `cls` in the window `title`
        draws its label whole; returns the window's description."""
        faults = []

        def check():
            nonlocal faults
            shown = describe(title)
            if shown is None:
                faults = ["no window " + title]
                return None
            screen = Screen()
            controls = [c for c in shown["children"] if c["class"] == cls and c["visible"]]
            faults = [f for f in (self.label_faults(screen, c, is_ink, cls == "Button")
                                  for c in controls) if f]
            texts = [c["text"] for c in controls]
            if texts != expected:
                faults.append("controls %r, not %r" % (texts, expected))
            return shown if not faults else None

        shown = desktop.wait_for(check, 20, interval=0.5)
        self.assertTrue(shown, "%s: %s" % (title, "; ".join(faults)))
        return shown

    def assert_own_icon(self, wid, scale):
        """The window's big icon is the program's, in the size of the scale
        (32 px at 100 %), not a smaller one stretched."""
        icons = wm_icons(wid)
        big = round(32 * scale)
        self.assertIn(big, icons, "window %s hands on icons of %r px" % (wid, sorted(icons)))
        difference = mean_difference(icons[big], grey_rendering(big))
        self.assertLess(difference, 4, "the %d px icon differs from the drawing by %.1f"
                        % (big, difference))

    def assert_children_inside(self, shown):
        for c in shown["children"]:
            if c["visible"] and c["class"] in ("Button", "Static", "SysListView32", "Edit"):
                self.assertTrue(inside(c["rect"], shown["client"]),
                                "%s %r at %r leaves the client area %r"
                                % (c["class"], c["text"], c["rect"], shown["client"]))

    def test_window_and_station_dialogs_at_each_scale(self):
        with TestServer() as server:
            server.set_route("/radios.txt", body="Radio Uno:\nhttp://127.0.0.1:8000/uno\n")
            base = server.base.replace("127.0.0.1", "localhost")
            env = {"ORVANE_SERVER_BASE": base, "ORVANE_CA_FILE": wine.windows_path(test_ca_file())}
            for dpi in (96, 144, 192):
                with self.subTest(dpi=dpi):
                    set_log_pixels(dpi)
                    proc = self.start(env=env)
                    try:
                        self.check_at_scale(proc, dpi / 96)
                    finally:
                        if proc.poll() is None:
                            proc.kill()
                            proc.wait()
                        wine.wait_server_gone()

    def check_at_scale(self, proc, scale):
        buttons = ["Anterior", "Reproducir", "Pausar", "Detener", "Siguiente", "Aleatorio",
                   "Activar Repetición"]
        main = self.wait_window(TITLE, proc)
        shown = self.whole_labels(TITLE, buttons)
        self.assertEqual(shown["dpi"], round(96 * scale))
        self.assertEqual(shown["rect"][2:], [round(1100 * scale), round(750 * scale)])
        self.assert_own_icon(main, scale)
        self.assertEqual([c["columns"] for c in shown["children"] if "columns" in c],
                         [[round(300 * scale), 0]])
        self.assert_children_inside(shown)

        activate(main)
        key("ctrl+r")
        dialog = self.wait_window(STATIONS, proc, timeout=20)
        shown = self.whole_labels(STATIONS, ["Agregar", "Modificar", "Eliminar"])
        self.assertEqual(shown["rect"][2:], [round(500 * scale), round(450 * scale)])
        self.assertEqual([c["columns"] for c in shown["children"] if "columns" in c],
                         [[round(180 * scale), round(280 * scale)]])
        self.assert_own_icon(dialog, scale)
        self.assert_children_inside(shown)
        desktop.close_window_id(dialog)
        self.assertTrue(self.wait_gone(STATIONS, proc))

        activate(main)
        key("ctrl+shift+r")
        dialog = self.wait_window(DIRECTORY, proc, timeout=40)
        shown = self.whole_labels(DIRECTORY, ["Buscar radio: "], is_ink=white, cls="Static")
        self.assertEqual(shown["rect"][2:], [round(500 * scale), round(500 * scale)])
        self.assertEqual([c["columns"] for c in shown["children"] if "columns" in c],
                         [[round(460 * scale)]])
        self.assert_own_icon(dialog, scale)
        self.assert_children_inside(shown)
        desktop.close_window_id(dialog)
        self.assertTrue(self.wait_gone(DIRECTORY, proc))

        desktop.close_window_id(main)
        self.assertEqual(self.finish(proc), 0, self.output())


class Icon(WineProgram):
    def icon_of(self, exe, index=0):
        """The name of `exe`'s first icon group and its icon `index` at 32 px."""
        out = os.path.join(self.tmp.name, "icon.rgb")
        shown = probe("group-icon", wine.windows_path(exe), "32", wine.windows_path(out), str(index))
        self.assertEqual(shown.returncode, 0, shown.stderr)
        with open(out, "rb") as f:
            return shown.stdout.strip(), f.read()

    def assert_drawn_from(self, got, svg):
        expected = grey_rendering(32, svg)
        self.assertEqual(len(got), len(expected))
        difference = mean_difference(got, expected)
        self.assertLess(difference, 4, "differs from %s by %.1f" % (os.path.basename(svg), difference))

    def test_first_icon_group_is_the_programs_own_and_each_kind_has_its_own(self):
        # Explorer, the Start menu and "exe,0" take the first group; the
        # installer names the kinds' icons by index.
        name, got = self.icon_of(self.exe)
        self.assertEqual(name, "ORVANE_APP")
        self.assert_drawn_from(got, SVG)
        for index, kind in ((1, "audio"), (2, "list"), (3, "video")):
            with self.subTest(kind=kind):
                self.assert_drawn_from(self.icon_of(self.exe, index)[1],
                                       os.path.join(ICONS, "types", kind + ".svg"))

    def test_installer_shows_the_programs_icon(self):
        self.assert_drawn_from(self.icon_of(os.environ["ORVANE_INSTALLER_EXE"])[1], SVG)


if __name__ == "__main__":
    unittest.main(verbosity=2)

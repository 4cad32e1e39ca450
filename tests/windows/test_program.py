#!/usr/bin/env python3
"""The Windows program under Wine, driven as a user would on the test
display: without an engine it reports the missing VLC and ends with status
1; beside the stand-in engine its window opens with its title and menus,
plays what it is given, keeps stations in %APPDATA%, hands a second launch's
files to the running window and fetches the public directory over HTTPS."""

import os
import re
import subprocess
import tempfile
import time
import unittest

import desktop
import wine
from https_server import TestServer, test_ca_file

MEDIA = os.path.join(os.environ["ORVANE_TEST_DATA"], "media")
TITLE = "Orvane Media Player"


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "80", *keys], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "40", text], check=True)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def instance_port_listening():
    """True once something listens on the instance port in this test's
    network namespace (Wine's sockets live in its server, which runs here)."""
    with open("/proc/net/tcp", encoding="ascii") as f:
        rows = [line.split() for line in f.readlines()[1:]]
    return any(r[1].endswith(":C357") and r[3] == "0A" for r in rows)


def geometry(wid):
    """x, y, width and height of the window `wid` on the screen."""
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(int(wid, 16))], capture_output=True,
                         text=True, check=True).stdout
    values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def activate(wid):
    subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=False)
    time.sleep(0.3)


class WineProgram(unittest.TestCase):
    """Each test runs the program from a folder of its own, with a Wine
    server of its own in the test's network namespace."""

    stand_in = True

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.session = wine.Session().__enter__()
        self.exe = wine.app_folder(os.path.join(self.tmp.name, "app"), stand_in=self.stand_in)
        self.log = os.path.join(self.tmp.name, "engine.log")
        self.script = os.path.join(self.tmp.name, "engine.txt")
        with open(self.script, "w", encoding="utf-8") as f:
            f.write("tone2.wav\ttitle=Segundo tono\tartist=Orvane\n")
        self.env = {"ORVANE_STANDIN_LOG": wine.windows_path(self.log),
                    "ORVANE_STANDIN_SCRIPT": wine.windows_path(self.script)}
        self.outputs = []

    def tearDown(self):
        self.session.__exit__(None, None, None)
        for out in self.outputs:
            out.close()
        self.tmp.cleanup()

    def start(self, args=(), env=None):
        out = open(os.path.join(self.tmp.name, "out-%d.txt" % len(self.outputs)), "w+b")
        self.outputs.append(out)
        return self.session.start(self.exe, [*args], env={**self.env, **(env or {})},
                                  cwd=MEDIA, output=out)

    def output(self, n=0):
        self.outputs[n].flush()
        with open(self.outputs[n].name, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def engine_log(self):
        try:
            with open(self.log, encoding="utf-8") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def wait_window(self, title, proc, timeout=60):
        found = desktop.wait_for(lambda: desktop.window_ids(title, proc.pid), timeout)
        if not found:
            self.fail("no window %r; windows %r; output:\n%s"
                      % (title, desktop.windows(), self.output()))
        return found[0]

    def wait_gone(self, title, proc, timeout=15):
        return desktop.wait_for(lambda: not desktop.window_ids(title, proc.pid), timeout)

    def finish(self, proc, timeout=30):
        try:
            return proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            return None


class StandIn(unittest.TestCase):
    def test_exports_every_engine_call_the_windows_program_makes(self):
        # Without one of them the program takes the stand-in for no engine
        # at all, and every window test below meets the engine error box.
        header = os.path.join(os.path.dirname(__file__), "..", "..", "src", "player", "engine",
                              "vlc", "vlc_api.h")
        with open(header, encoding="utf-8") as f:
            needed = set(re.findall(r"X\((libvlc_\w+)\)", f.read()))
        needed -= {"libvlc_media_player_set_xwindow", "libvlc_media_player_set_nsobject"}
        table = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", os.environ["ORVANE_STANDIN_DLL"]],
                               capture_output=True, text=True, check=True).stdout
        exported = set(re.findall(r"\]\s+(libvlc_\w+)", table))
        self.assertTrue(needed, "no engine calls found in " + header)
        self.assertEqual(sorted(needed - exported), [])


class Imports(unittest.TestCase):
    def test_the_media_controls_runtime_is_opened_at_run_time(self):
        # Linked against it, the program would not start where it is missing.
        table = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", os.environ["ORVANE_WIN_EXE"]],
                               capture_output=True, text=True, check=True).stdout
        imported = [name.lower() for name in re.findall(r"DLL Name: (\S+)", table)]
        self.assertIn("kernel32.dll", imported)
        self.assertFalse([name for name in imported
                          if name == "combase.dll" or name.startswith("api-ms-win-core-winrt")],
                         imported)


class WithoutEngine(WineProgram):
    stand_in = False

    def test_missing_engine_shows_the_box_and_ends_with_one(self):
        # No libvlc.dll beside the program and no VLC in the prefix's registry.
        proc = self.start([os.path.join(MEDIA, "tone1.wav")])
        box = self.wait_window("Error de VLC", proc)
        self.assertEqual(desktop.window_ids(TITLE, proc.pid), [])
        activate(box)
        key("Return")
        self.assertEqual(self.finish(proc), 1, self.output())


class WithStandIn(WineProgram):
    def test_window_plays_its_argument_and_its_menus_lead_to_their_commands(self):
        proc = self.start(["tone2.wav"])
        # The relative argument was taken against the launch folder; the
        # title shows the entry, then the metadata the engine reports.
        main = self.wait_window(TITLE + " - Orvane - Segundo tono", proc)
        self.assertIn("play " + wine.windows_path(os.path.join(MEDIA, "tone2.wav")),
                      self.engine_log())
        self.assertIn("set_hwnd", self.engine_log())

        # "&Herramientas" > "Asociar archivos (Windows)": the Windows text.
        activate(main)
        key("alt+h", "Return")
        box = self.wait_window("Instrucciones", proc, timeout=20)
        activate(box)
        key("Return")
        self.assertTrue(self.wait_gone("Instrucciones", proc))

        # "&Archivo": the fourth entry is "Radios de Internet".
        activate(main)
        key("alt+a", "Down", "Down", "Down", "Return")
        dialog = self.wait_window("Gestionar Emisoras de Radio", proc, timeout=20)
        desktop.close_window_id(dialog)
        self.assertTrue(self.wait_gone("Gestionar Emisoras de Radio", proc))

        desktop.close_window_id(main)
        self.assertEqual(self.finish(proc), 0, self.output())

    def test_folder_dialog_is_titled_in_spanish(self):
        # The system's folder dialog keeps its own title unless told
        # otherwise after it is made.
        proc = self.start()
        main = self.wait_window(TITLE, proc)
        activate(main)
        key("ctrl+f")
        dialog = self.wait_window("Seleccionar carpeta", proc, timeout=30)
        self.assertEqual(desktop.window_ids("Select Folder", proc.pid), [])
        activate(dialog)
        key("Escape")
        self.assertTrue(self.wait_gone("Seleccionar carpeta", proc))
        desktop.close_window_id(main)
        self.assertEqual(self.finish(proc), 0, self.output())

    def test_without_the_systems_media_controls_the_window_plays_and_says_so_once(self):
        # Wine has the runtime but not the media transport controls.
        proc = self.start(["tone1.wav"])
        main = self.wait_window(TITLE + " - tone1.wav", proc)
        # Playing, pausing and playing again publish again each time.
        activate(main)
        key("ctrl+space")
        time.sleep(0.5)
        key("ctrl+space")
        time.sleep(0.5)
        desktop.close_window_id(main)
        self.assertEqual(self.finish(proc), 0, self.output())
        said = [line for line in self.output().splitlines() if "Controles multimedia" in line]
        self.assertEqual(said, ["Controles multimedia de Windows no disponibles: 0x80040154"],
                         self.output())

    def test_station_added_with_ctrl_r_lands_in_appdata_with_crlf(self):
        target = os.path.join(wine.data_dir(), "radios.json")
        if os.path.exists(target):
            os.remove(target)
        proc = self.start()
        main = self.wait_window(TITLE, proc)
        activate(main)
        key("ctrl+r")
        dialog = self.wait_window("Gestionar Emisoras de Radio", proc, timeout=20)
        activate(dialog)
        # The list has the focus; the next control is "Agregar".
        key("Tab", "space")
        ask = self.wait_window("Agregar Emisora", proc, timeout=20)
        activate(ask)
        # Plain letters: xdotool types a letter outside the keyboard's map by
        # remapping a key for it, and Wine may read the key before the new
        # map, losing the letter. The writer's escapes are the core tests'.
        type_text("Radio Uno")
        key("Return")
        time.sleep(0.5)
        ask = self.wait_window("Agregar Emisora", proc, timeout=20)
        activate(ask)
        type_text("http://127.0.0.1:8000/flujo")
        key("Return")
        self.assertTrue(wine.wait_file(target, 20), os.listdir(wine.appdata_dir()))
        expected = ('[\r\n    {\r\n        "name": "Radio Uno",\r\n'
                    '        "url": "http://127.0.0.1:8000/flujo"\r\n    }\r\n]').encode()
        self.assertTrue(desktop.wait_for(lambda: read_bytes(target) == expected, 10),
                        read_bytes(target))
        desktop.close_window_id(dialog)
        self.assertTrue(self.wait_gone("Gestionar Emisoras de Radio", proc))
        desktop.close_window_id(main)
        self.assertEqual(self.finish(proc), 0, self.output())

    def test_second_launch_hands_its_files_over_and_ends_with_zero(self):
        first = self.start(["tone1.wav"])
        main = self.wait_window(TITLE + " - tone1.wav", first)
        # The listener starts with the window but binds a moment later; a
        # launch before that would open its own window, as it should.
        self.assertTrue(desktop.wait_for(instance_port_listening, 20))
        second = self.start(["tone2.wav", "no-existe.wav", "tone3.wav"])
        self.assertEqual(self.finish(second), 0, self.output(1))
        self.wait_window(TITLE + " - Orvane - Segundo tono", first, timeout=30)
        self.assertEqual(desktop.windows(second.pid), [])
        log = self.engine_log()
        self.assertIn("play " + wine.windows_path(os.path.join(MEDIA, "tone2.wav")), log)
        self.assertFalse([line for line in log if "no-existe" in line], log)
        desktop.close_window_id(main)
        self.assertEqual(self.finish(first), 0, self.output())

    def test_launches_started_together_make_one_playlist_in_their_order(self):
        # As Explorer opens three chosen files through a "%1" verb: three
        # processes started one after the other, at once. Each file lasts a
        # moment, so the engine log shows the playlist. Its order is the
        # order the processes were created in (the core tests check that
        # rule); Wine's loader may create a later start's process first, so
        # here only the playlist's contents are checked. The window plays its
        # own file at once, and plays the opening's first row again when a
        # launch started before it joins, so a file may be played twice.
        with open(self.script, "w", encoding="utf-8") as f:
            for name in ("tone1.wav", "tone2.wav", "tone3.wav"):
                f.write("%s\tlength=400\n" % name)
        launches = []
        for name in ("tone1.wav", "tone2.wav", "tone3.wav"):
            launches.append(self.start([name]))
            time.sleep(0.05)
        # Whichever claimed the port first has the window; the others hand
        # over and end.
        def window_owner():
            for proc in launches:
                found = [w for w, t in desktop.windows(proc.pid) if t.startswith(TITLE)]
                if found:
                    return proc, found[0]
            return None
        owner = desktop.wait_for(window_owner, 60)
        self.assertTrue(owner, "no window; windows %r" % desktop.windows())
        first, main = owner
        for other in launches:
            if other is not first:
                self.assertEqual(self.finish(other), 0, self.output(launches.index(other)))
                self.assertEqual(desktop.windows(other.pid), [])
        played = lambda: [line.split(" ", 1)[1] for line in self.engine_log()
                          if line.startswith("play ")]
        expected = [wine.windows_path(os.path.join(MEDIA, n))
                    for n in ("tone1.wav", "tone2.wav", "tone3.wav")]
        desktop.wait_for(lambda: set(expected) <= set(played()), 30)
        self.assertEqual(sorted(set(played())), expected, self.output(launches.index(first)))
        # One launch on its own afterwards replaces the playlist.
        time.sleep(1.5)
        before = len(played())
        alone = self.start(["tone2.wav"])
        self.assertEqual(self.finish(alone), 0, self.output(3))
        desktop.wait_for(lambda: len(played()) > before, 30)
        time.sleep(1.0)
        self.assertEqual(played()[before:], [expected[1]], self.engine_log())
        desktop.close_window_id(main)
        self.assertEqual(self.finish(first), 0, self.output(launches.index(first)))

    def open_public_directory(self, env):
        """Starts the program against the test server and asks for the
        public directory from the "&Archivo" menu (its fifth entry)."""
        proc = self.start(env=env)
        main = self.wait_window(TITLE, proc)
        # Under load the window manager may miss the activation and the keys
        # go nowhere: ask again while no window of the request has opened
        # (a request already under way is not started twice).
        for _ in range(3):
            activate(main)
            key("alt+a", "Down", "Down", "Down", "Down", "Return")
            if desktop.wait_for(lambda: [t for t in desktop.window_titles(proc.pid) if t != TITLE], 10):
                break
            key("Escape", "Escape")
        return proc, main

    def test_public_directory_comes_over_https_trusted_through_the_ca_file(self):
        with TestServer() as server:
            server.set_route("/radios.txt", body="Radio Uno:\nhttp://127.0.0.1:8000/uno\n"
                                                 "Radio Dos:\nhttp://127.0.0.1:8000/dos\n")
            # libcurl checks a bundle's certificate against the server's
            # name itself, by its DNS names only: the test certificate
            # names localhost beside 127.0.0.1.
            base = server.base.replace("127.0.0.1", "localhost")
            proc, main = self.open_public_directory(
                {"ORVANE_SERVER_BASE": base, "ORVANE_CA_FILE": wine.windows_path(test_ca_file())})
            dialog = self.wait_window("Radios publicadas en Orvane Media Server", proc, timeout=40)
            self.assertEqual([r["path"] for r in server.requests()].count("/radios.txt"), 1)
            desktop.close_window_id(dialog)
            self.assertTrue(self.wait_gone("Radios publicadas en Orvane Media Server", proc))
            desktop.close_window_id(main)
            self.assertEqual(self.finish(proc), 0, self.output())

    def test_loading_dialog_stands_over_the_window_and_cancels_without_a_word(self):
        with TestServer() as server:
            server.set_route("/radios.txt", body="Radio Uno:\nhttp://127.0.0.1:8000/uno\n",
                             delay_headers=60)
            base = server.base.replace("127.0.0.1", "localhost")
            proc, main = self.open_public_directory(
                {"ORVANE_SERVER_BASE": base, "ORVANE_CA_FILE": wine.windows_path(test_ca_file())})
            loading = self.wait_window("Cargando radios públicas", proc, timeout=30)
            time.sleep(1)
            shots = os.environ.get("ORVANE_SHOT_DIR")
            if shots:
                subprocess.run(["import", "-window", "root", os.path.join(shots, "wine_cargando.png")],
                               check=False)
            inner, outer = geometry(loading), geometry(main)
            self.assertLessEqual(abs(inner[0] + inner[2] / 2 - (outer[0] + outer[2] / 2)), 40, (inner, outer))
            self.assertLessEqual(abs(inner[1] + inner[3] / 2 - (outer[1] + outer[3] / 2)), 40, (inner, outer))
            activate(loading)
            key("Escape")
            self.assertTrue(self.wait_gone("Cargando radios públicas", proc))
            time.sleep(2)
            self.assertEqual([t for t in desktop.window_titles(proc.pid) if t != TITLE], [])
            desktop.close_window_id(main)
            self.assertEqual(self.finish(proc), 0, self.output())

    def test_public_directory_refused_from_a_server_the_bundle_does_not_trust(self):
        with TestServer() as server:
            server.set_route("/radios.txt", body="Radio Uno:\nhttp://127.0.0.1:8000/uno\n")
            other_ca = os.path.join(os.path.dirname(test_ca_file()), "other-ca.pem")
            base = server.base.replace("127.0.0.1", "localhost")
            proc, main = self.open_public_directory(
                {"ORVANE_SERVER_BASE": base, "ORVANE_CA_FILE": wine.windows_path(other_ca)})
            box = self.wait_window("Error", proc, timeout=40)
            self.assertEqual(desktop.window_ids("Radios publicadas en Orvane Media Server",
                                                proc.pid), [])
            self.assertNotIn("/radios.txt", [r["path"] for r in server.requests()])
            activate(box)
            key("Return")
            self.assertTrue(self.wait_gone("Error", proc))
            desktop.close_window_id(main)
            self.assertEqual(self.finish(proc), 0, self.output())


if __name__ == "__main__":
    unittest.main(verbosity=2)

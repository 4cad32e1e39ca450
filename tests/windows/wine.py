"""Runs the cross-built Windows program under Wine for the tests: in the
build's own Wine prefix, from a folder of the test's own that holds the
executable and, when asked, the stand-in engine library beside it.

Environment (set by the build's test definitions):
  ORVANE_WIN_EXE      the cross-built orvane-media-player.exe
  ORVANE_STANDIN_DLL  the stand-in libvlc.dll
  ORVANE_WINE         wine64; ORVANE_WINEPREFIX the build's prefix

Wine's sockets are made by its server process, so a test that runs in a
network namespace of its own must have a server of its own there: `Session`
waits for any server of the prefix to end before the test and after it."""

import getpass
import os
import shutil
import subprocess
import time

WINE = os.environ.get("ORVANE_WINE") or "/usr/lib/wine/wine64"
WINESERVER = os.path.join(os.path.dirname(WINE), "wineserver")
PREFIX = os.environ.get("ORVANE_WINEPREFIX", "")


def wine_env(extra=None):
    """The environment for a Wine process of the build's prefix."""
    env = dict(os.environ, WINEPREFIX=PREFIX, WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    env.update(extra or {})
    return env


def windows_path(unix_path):
    """The host path as the program sees it (Wine shows / as drive Z:)."""
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


def appdata_dir():
    """The host folder that is %APPDATA% for the prefix's user."""
    return os.path.join(PREFIX, "drive_c", "users", getpass.getuser(), "AppData", "Roaming")


def data_dir():
    """The program's data folder in %APPDATA%."""
    return os.path.join(appdata_dir(), "Orvane Media Player")


def app_folder(folder, stand_in=True):
    """Copies the executable (and the stand-in engine) into `folder`;
    returns the executable's host path there."""
    os.makedirs(folder, exist_ok=True)
    exe = os.path.join(folder, "orvane-media-player.exe")
    shutil.copy2(os.environ["ORVANE_WIN_EXE"], exe)
    if stand_in:
        shutil.copy2(os.environ["ORVANE_STANDIN_DLL"], os.path.join(folder, "libvlc.dll"))
    return exe


def wait_server_gone():
    """Waits until no Wine server of the prefix runs (it ends a few seconds
    after its last process)."""
    subprocess.run([WINESERVER, "-w"], env=wine_env(), check=False)


def ensure_prefix():
    """Makes the prefix on first use, so that a test's own time-outs never
    include Wine's first start."""
    if not os.path.isfile(os.path.join(PREFIX, "system.reg")):
        subprocess.run([WINE, "wineboot", "-i"], env=wine_env(), check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_server_gone()


def start(exe, args=(), env=None, cwd=None, output=None):
    """Starts a Windows program; its output (stdout and stderr) goes to the
    open file `output`, or is collected when none is given."""
    return subprocess.Popen([WINE, exe, *args], cwd=cwd, env=wine_env(env),
                            stdout=output if output is not None else subprocess.PIPE,
                            stderr=subprocess.STDOUT,
                            text=output is None, encoding="utf-8" if output is None else None,
                            errors="replace" if output is None else None)


class Session:
    """Brackets a test: a Wine server of its own, and every program it
    started ended by the end."""

    def __init__(self):
        self.procs = []

    def __enter__(self):
        ensure_prefix()
        wait_server_gone()
        return self

    def start(self, *args, **kwargs):
        proc = start(*args, **kwargs)
        self.procs.append(proc)
        return proc

    def __exit__(self, *exc):
        for proc in self.procs:
            if proc.poll() is None:
                proc.kill()
            try:
                proc.communicate(timeout=10)
            except (subprocess.TimeoutExpired, ValueError):
                pass
        wait_server_gone()
        return False


def wait_file(path, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if os.path.exists(path):
            return True
        time.sleep(0.1)
    return os.path.exists(path)

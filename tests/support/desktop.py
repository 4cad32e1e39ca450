"""Helpers for tests that drive the real program on the test display:
start it, find its windows by title, close them as a user would."""

import os
import subprocess
import time


def wait_for(condition, timeout, interval=0.1):
    """Polls `condition` until it gives a true value or `timeout` seconds
    pass; returns its last value."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(interval)
    return condition()


def window_titles(pid=None):
    """Titles of the top-level windows the window manager knows, optionally
    only those of one process."""
    out = subprocess.run(["wmctrl", "-l", "-p"], capture_output=True, text=True,
                         encoding="utf-8", errors="replace").stdout
    titles = []
    for line in out.splitlines():
        parts = line.split(None, 4)
        if len(parts) < 4:
            continue
        if pid is not None and parts[2] != str(pid):
            continue
        titles.append(parts[4] if len(parts) == 5 else "")
    return titles


def window_ids(title, pid=None):
    out = subprocess.run(["wmctrl", "-l", "-p"], capture_output=True, text=True,
                         encoding="utf-8", errors="replace").stdout
    ids = []
    for line in out.splitlines():
        parts = line.split(None, 4)
        if len(parts) == 5 and parts[4] == title and (pid is None or parts[2] == str(pid)):
            ids.append(parts[0])
    return ids


def close_window(title, pid=None):
    """Asks the window manager to close the window, as its close box does."""
    for wid in window_ids(title, pid):
        subprocess.run(["wmctrl", "-i", "-c", wid], check=False)


def start(args=(), env=None, exe=None):
    return start_in(None, args, env, exe)


def start_in(folder, args=(), env=None, exe=None):
    """Starts the program from `folder` (the launch working directory)."""
    exe = exe or os.environ["ORVANE_EXE"]
    return subprocess.Popen([exe, *args], cwd=folder, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, encoding="utf-8",
                            errors="replace")


def finish(proc, timeout=15):
    """Waits for the program to end; returns (status, output). Kills it
    when it does not end in time and reports status None."""
    try:
        out, _ = proc.communicate(timeout=timeout)
        return proc.returncode, out
    except subprocess.TimeoutExpired:
        proc.kill()
        out, _ = proc.communicate()
        return None, out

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


def windows(pid=None):
    """(id, title) of each top-level window the window manager knows,
    optionally only those of one process."""
    out = subprocess.run(["wmctrl", "-l", "-p"], capture_output=True, text=True,
                         encoding="utf-8", errors="replace").stdout
    found = []
    for line in out.splitlines():
        parts = line.split(None, 4)
        if len(parts) < 4:
            continue
        if pid is not None and parts[2] != str(pid):
            continue
        found.append((parts[0], parts[4] if len(parts) == 5 else ""))
    return found


def window_titles(pid=None):
    """Titles of the top-level windows, optionally only those of one
    process."""
    return [title for _, title in windows(pid)]


def window_ids(title, pid=None):
    return [wid for wid, shown in windows(pid) if shown == title]


def window_title(wid):
    """The title of the window `wid`, or None once it is gone."""
    for other, title in windows():
        if int(other, 16) == int(wid, 16):
            return title
    return None


def titles_until_exit(proc, timeout=15, interval=0.05):
    """The titles of every window `proc` showed while it ran, watched until
    it ends or `timeout` seconds pass."""
    shown = []
    end = time.monotonic() + timeout
    while proc.poll() is None and time.monotonic() < end:
        shown += window_titles(proc.pid)
        time.sleep(interval)
    return shown


def answer_box(wid, attempts=5, settle=15):
    """Answers the box `wid` with its default button as a user does, by
    raising it and typing Return. Return is typed only while that box is
    the active window, and the box is given
    `settle` seconds to go before trying again: on a loaded machine
    a box answered may take seconds to close, and a second Return would
    then answer whatever box the answer brought up. True once it is gone."""
    for _ in range(attempts):
        if window_title(wid) is None:
            return True
        subprocess.run(["xdotool", "windowactivate", "--sync", wid],
                       capture_output=True, check=False)
        active = subprocess.run(["xdotool", "getactivewindow"], capture_output=True,
                                text=True).stdout.strip()
        if active.isdigit() and int(active) == int(wid, 16) and window_title(wid) is not None:
            subprocess.run(["xdotool", "key", "Return"], check=False)
        if wait_for(lambda: window_title(wid) is None, settle):
            return True
    return window_title(wid) is None


def close_window_id(wid):
    """Asks the window manager to close the window, as its close box does."""
    subprocess.run(["wmctrl", "-i", "-c", wid], check=False)


def close_window(title, pid=None):
    for wid in window_ids(title, pid):
        close_window_id(wid)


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


def stop(proc, timeout=10):
    """Ends the program as the system does at log-out (SIGTERM) when it
    still runs; returns (status, output) as finish does."""
    if proc.poll() is None:
        proc.terminate()
    return finish(proc, timeout)

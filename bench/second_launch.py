#!/usr/bin/env python3
"""Second-launch speed: the whole wall time of a launch that finds an
instance running and hands it two paths, beside the time a first launch
takes to show its window, and their ratio. A second launch does no GUI or
engine work of its own; what it still pays is the loading of the libraries
the program is linked with.

Run with `make bench`, or on its own (it needs a display and the instance
port to itself):
  BUILD=build tests/support/with-xvfb tests/support/netns-run python3 bench/second_launch.py
ORVANE_EXE names the program instead of $BUILD/orvane-media-player.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
import desktop  # noqa: E402

FIRST_RUNS = 3
SECOND_RUNS = 20
TITLE = "Orvane Media Player"


def windows_of(pid):
    return [wid for wid, title in desktop.windows(pid) if title.startswith(TITLE)]


def first_launch(exe, env):
    """Starts an instance; returns (process, seconds until its window)."""
    start = time.perf_counter()
    proc = subprocess.Popen([exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while not windows_of(proc.pid):
        if proc.poll() is not None or time.perf_counter() - start > 60:
            sys.exit("the first launch showed no window")
        time.sleep(0.005)
    return proc, time.perf_counter() - start


def close(proc):
    for wid in windows_of(proc.pid):
        desktop.close_window_id(wid)
    try:
        proc.wait(15)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def second_launch(exe, env, args):
    start = time.perf_counter()
    status = subprocess.run([exe, *args], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL).returncode
    took = time.perf_counter() - start
    if status != 0:
        sys.exit("a second launch ended with status %d" % status)
    return took


def main():
    exe = os.environ.get("ORVANE_EXE") or os.path.join(os.environ.get("BUILD", "build"),
                                                      "orvane-media-player")
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home)
        # Paths that exist nowhere: the running window stays as it is, so
        # every hand-off costs the instance the same.
        args = [os.path.join(home, "a.mp3"), os.path.join(home, "b.mp3")]

        firsts = []
        for _ in range(FIRST_RUNS):
            proc, took = first_launch(exe, env)
            firsts.append(took)
            close(proc)

        proc, _ = first_launch(exe, env)
        try:
            seconds = [second_launch(exe, env, args) for _ in range(SECOND_RUNS)]
        finally:
            close(proc)

    first = statistics.median(firsts)
    second = statistics.median(seconds)
    print("first launch, start to window: %.1f ms (median of %d)" % (first * 1000, FIRST_RUNS))
    print("second launch, whole process:  %.1f ms (median of %d, worst %.1f ms)"
          % (second * 1000, SECOND_RUNS, max(seconds) * 1000))
    print("ratio second / first: %.3f" % (second / first))


if __name__ == "__main__":
    main()

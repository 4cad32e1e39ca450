#!/usr/bin/env python3
"""The real program, pointed at a local HTTPS server, shows the server's
notice in its box once, keeps it in "last_notice.txt", and does not show it
again at the next start."""

import os
import subprocess
import sys
import tempfile
import time

from https_server import TestServer

CAPTION = "Notificación Orvane Media Player"
NOTICE_PATH = "/software/nota.txt"
# CR LF inside and white space around, as a server on Windows might send it.
BODY = "\r\n  Mantenimiento el lunes.\r\nGracias por su paciencia.  \r\n"
STORED = "Mantenimiento el lunes.\nGracias por su paciencia."


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def notice_boxes():
    found = subprocess.run(["xdotool", "search", "--name", "^Notificaci"],
                           capture_output=True, text=True).stdout.split()
    boxes = []
    for wid in found:
        name = subprocess.run(["xdotool", "getwindowname", wid],
                              capture_output=True, text=True).stdout.rstrip("\n")
        if name == CAPTION:
            boxes.append(wid)
    return boxes


def wait_for(condition, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    return condition()


def notice_requests(server):
    return [r for r in server.requests() if r["path"] == NOTICE_PATH]


def start_program(env):
    return subprocess.Popen([os.environ["ORVANE_EXE"]], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, encoding="utf-8",
                            errors="replace")


def stop_program(proc):
    proc.terminate()
    try:
        out, _ = proc.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, _ = proc.communicate()
    return out


def main():
    ca_file = os.path.join(os.environ["ORVANE_TEST_DATA"], "ca", "ca.pem")
    with TestServer() as server, tempfile.TemporaryDirectory() as home:
        server.set_route(NOTICE_PATH, body=BODY)
        server.set_route("/software/talvik-updater.txt", body="")
        env = dict(os.environ, HOME=home, ORVANE_SERVER_BASE=server.base, ORVANE_CA_FILE=ca_file)
        stored = os.path.join(home, "Orvane Media Player", "last_notice.txt")

        # First run: the box comes up once and the text is on disk.
        proc = start_program(env)
        try:
            boxes = wait_for(notice_boxes, 30)
            if not boxes:
                fail("no notice box appeared")
            if len(boxes) != 1:
                fail("expected one notice box, found %d" % len(boxes))
            with open(stored, "rb") as f:
                content = f.read()
            if content != STORED.encode("utf-8"):
                fail("last_notice.txt holds %r" % content)
            subprocess.run(["xdotool", "windowactivate", "--sync", boxes[0], "key", "Return"],
                           check=True)
            if wait_for(lambda: not notice_boxes(), 10) is not True:
                fail("the notice box did not close")
            if proc.poll() is not None:
                fail("the program ended when the box closed")
            if len(notice_requests(server)) != 1:
                fail("expected one notice request, saw %d" % len(notice_requests(server)))
        finally:
            out = stop_program(proc)
        if "Error escaneando notas" in out:
            fail("unexpected diagnostic: " + out)

        # Second run with the same text: fetched, compared, not shown.
        proc = start_program(env)
        try:
            if not wait_for(lambda: len(notice_requests(server)) == 2, 30):
                fail("the second run did not fetch the notice")
            time.sleep(2)  # time for a box that should not come
            if notice_boxes():
                fail("the unchanged notice was shown again")
        finally:
            out = stop_program(proc)
        if "Error escaneando notas" in out:
            fail("unexpected diagnostic: " + out)
        with open(stored, "rb") as f:
            if f.read() != STORED.encode("utf-8"):
                fail("last_notice.txt changed on the second run")
    print("ok")


if __name__ == "__main__":
    main()

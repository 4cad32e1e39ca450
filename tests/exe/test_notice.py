#!/usr/bin/env python3
"""The real program, pointed at a local HTTPS server, shows the server's
notice in its box once, keeps it in "last_notice.txt", and does not show it
again at the next start."""

import os
import sys
import tempfile
import time

import desktop
from https_server import TestServer, test_ca_file

CAPTION = "Notificación Orvane Media Player"
NOTICE_PATH = "/software/nota.txt"
# CR LF inside and white space around, as a server on Windows might send it.
BODY = "\r\n  Mantenimiento el lunes.\r\nGracias por su paciencia.  \r\n"
STORED = "Mantenimiento el lunes.\nGracias por su paciencia."


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def notice_boxes():
    return desktop.window_ids(CAPTION)


def notice_requests(server):
    return [r for r in server.requests() if r["path"] == NOTICE_PATH]


def main():
    with TestServer() as server, tempfile.TemporaryDirectory() as home:
        server.set_route(NOTICE_PATH, body=BODY)
        server.set_route("/software/talvik-updater.txt", body="")
        env = dict(os.environ, HOME=home, ORVANE_SERVER_BASE=server.base,
                   ORVANE_CA_FILE=test_ca_file())
        stored = os.path.join(home, "Orvane Media Player", "last_notice.txt")

        # First run: the box comes up once and the text is on disk.
        proc = desktop.start(env=env)
        try:
            boxes = desktop.wait_for(notice_boxes, 30)
            if not boxes:
                fail("no notice box appeared")
            if len(boxes) != 1:
                fail("expected one notice box, found %d" % len(boxes))
            with open(stored, "rb") as f:
                content = f.read()
            if content != STORED.encode("utf-8"):
                fail("last_notice.txt holds %r" % content)
            desktop.answer_box(boxes[0])
            if desktop.wait_for(lambda: not notice_boxes(), 10) is not True:
                fail("the notice box did not close")
            if proc.poll() is not None:
                fail("the program ended when the box closed")
            if len(notice_requests(server)) != 1:
                fail("expected one notice request, saw %d" % len(notice_requests(server)))
        finally:
            _, out = desktop.stop(proc)
        if "Error escaneando notas" in out:
            fail("unexpected diagnostic: " + out)

        # Second run with the same text: fetched, compared, not shown.
        proc = desktop.start(env=env)
        try:
            if not desktop.wait_for(lambda: len(notice_requests(server)) == 2, 30):
                fail("the second run did not fetch the notice")
            time.sleep(2)  # time for a box that should not come
            if notice_boxes():
                fail("the unchanged notice was shown again")
        finally:
            _, out = desktop.stop(proc)
        if "Error escaneando notas" in out:
            fail("unexpected diagnostic: " + out)
        with open(stored, "rb") as f:
            if f.read() != STORED.encode("utf-8"):
                fail("last_notice.txt changed on the second run")
    print("ok")


if __name__ == "__main__":
    main()

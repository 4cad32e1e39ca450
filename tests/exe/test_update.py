#!/usr/bin/env python3
"""The real program, offered a newer version by a local HTTPS server:
answered Yes, it downloads the installer into a private folder in the
temporary folder, checks its signature, hands it to the opener (a recorder
first in PATH stands in for xdg-open) as one argument and ends with status 0.
The program as configured without a trusted key offers nothing."""

import os
import stat
import subprocess
import sys
import tempfile

import desktop
from https_server import TestServer, test_ca_file

PROMPT = "Actualización disponible"
INSTALLER = "/sw/setup_2.3.exe"
CONTENT = bytes(range(256)) * 200 + b"fin"


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def main():
    with TestServer() as server, tempfile.TemporaryDirectory() as work:
        home, tmp, bin_dir = (os.path.join(work, d) for d in ("home", "tmp", "bin"))
        for d in (home, tmp, bin_dir):
            os.mkdir(d)
        record = os.path.join(work, "opened")
        opener = os.path.join(bin_dir, "xdg-open")
        with open(opener, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n' \"$#\" \"$@\" >> '%s'\n" % record)
        os.chmod(opener, stat.S_IRWXU)

        signed = os.path.join(work, "setup_2.3.exe")
        with open(signed, "wb") as f:
            f.write(CONTENT)
        subprocess.run(["minisign", "-S", "-s", os.environ["ORVANE_TEST_UPDATE_KEY"], "-m", signed],
                       check=True, capture_output=True)
        with open(signed + ".minisig", "rb") as f:
            signature = f.read()

        # By name: the numeric host would give the version 127.0.
        named = "https://localhost:%d" % server.port
        server.set_route("/software/talvik-updater.txt", body=named + INSTALLER + "\n")
        server.set_route("/software/nota.txt", body="")
        server.set_route(INSTALLER, body=CONTENT)
        server.set_route(INSTALLER + ".minisig", body=signature)
        env = dict(os.environ, HOME=home, TMPDIR=tmp, ORVANE_SERVER_BASE=server.base,
                   ORVANE_CA_FILE=test_ca_file(), PATH=bin_dir + os.pathsep + os.environ["PATH"])

        # The build for tests trusts the key: the installer is started.
        proc = desktop.start(env=env, exe=os.environ["ORVANE_TESTKEY_EXE"])
        try:
            prompt = desktop.wait_for(lambda: desktop.window_ids(PROMPT), 30)
            if not prompt:
                fail("no update prompt appeared")
            desktop.answer_box(prompt[0])
            try:
                status = proc.wait(timeout=60)
            except subprocess.TimeoutExpired:
                fail("the window did not close after the download")
        finally:
            _, out = desktop.stop(proc)
        if status != 0:
            fail("exit status %d: %s" % (status, out))
        with open(record) as f:
            opened = f.read().splitlines()
        if len(opened) != 2 or opened[0] != "1":
            fail("the opener got %r" % opened)
        path = opened[1]
        folder = os.path.dirname(path)
        if os.path.basename(path) != "setup_2.3.exe" or os.path.dirname(folder) != tmp:
            fail("installer at %s" % path)
        if stat.S_IMODE(os.stat(folder).st_mode) != 0o700:
            fail("the installer's folder is not private: %o" % os.stat(folder).st_mode)
        with open(path, "rb") as f:
            if f.read() != CONTENT:
                fail("the installer's content differs")

        # The program as configured holds no test key: it cannot check the
        # installer, so it does not offer it, and fetches nothing of it.
        os.remove(record)
        asked = sum(r["path"] == "/software/talvik-updater.txt" for r in server.requests())
        proc = desktop.start(env=env)
        try:
            if not desktop.wait_for(lambda: sum(r["path"] == "/software/talvik-updater.txt"
                                                for r in server.requests()) > asked, 30):
                fail("the configured build did not check for updates")
            # Absence can only be watched for a while.
            if desktop.wait_for(lambda: desktop.window_ids(PROMPT), 3):
                fail("the configured build offered an installer it cannot check")
            if proc.poll() is not None:
                fail("the configured build ended")
            fetched = [r["path"] for r in server.requests() if r["path"].startswith("/sw/")]
            if len(fetched) != 2:  # the first run's signature and installer
                fail("the configured build fetched %r" % fetched)
        finally:
            desktop.stop(proc)
    print("ok")


if __name__ == "__main__":
    main()

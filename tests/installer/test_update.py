#!/usr/bin/env python3
"""The Windows program's update flow under Wine against an installer that
this build made and signed: offered by a local HTTPS server with its
minisign signature, downloaded, checked with WinVerifyTrust and the
publisher's subject and against the signature, started (its Spanish wizard
appears) and the window closes with status 0. The same installer with one
byte changed is refused: the error box comes up, no installer starts and
the window stays. So is the genuine installer with its genuine signatures
offered as a newer version than it is (served as setup_2.4.exe): its
minisign signature names setup_2.3.exe, and it is never fetched."""

import base64
import os
import shutil
import subprocess
import sys
import tempfile

import desktop
from https_server import TestServer, test_ca_file
from wine import Prefix, wait_for

PROGRAM = os.environ["ORVANE_TESTPUBLISHER_EXE"]
ENGINE = os.environ["ORVANE_STANDIN_DLL"]
UPDATE = os.environ["ORVANE_UPDATE_INSTALLER"]
SIGNING = os.environ["ORVANE_SIGNING_DIR"]
SIGNATURE = b""
TRUST_ROOT = os.environ["ORVANE_TRUST_ROOT_EXE"]

PROMPT = "Actualización disponible"
WIZARD = "Instalación de Orvane Media Player"
PATH = "/sw/setup_2.3.exe"
RENAMED = "/sw/setup_2.4.exe"


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def windows_path(host_path):
    return "Z:" + os.path.abspath(host_path).replace("/", "\\")


def installer_command_lines():
    """The command lines of the running installers, as Wine shows a Windows
    program's (its path, then its arguments)."""
    lines = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                args = f.read().decode("utf-8", "replace").rstrip("\0").split("\0")
        except OSError:
            continue
        if args and args[0].lower().endswith("setup_2.3.exe"):
            lines.append(" ".join(args))
    return lines


def offer(prefix, server, app_exe, body, path=PATH):
    """Starts the program with `body` served as the installer at `path`,
    beside the installer's own signature, and answers Yes to the prompt;
    returns the running program."""
    server.set_route("/software/talvik-updater.txt",
                     body="https://localhost:%d%s\n" % (server.port, path))
    server.set_route(path, body_b64=base64.b64encode(body).decode())
    server.set_route(path + ".minisig", body_b64=base64.b64encode(SIGNATURE).decode())
    proc = prefix.start([app_exe])
    prompt = desktop.wait_for(lambda: desktop.window_ids(PROMPT), 90)
    if not prompt:
        proc.kill()
        fail("no update prompt appeared; windows: %r" % desktop.window_titles())
    # The window manager may miss an activation under load, and the key then
    # goes nowhere: answered again while the prompt is still up.
    if not desktop.answer_box(prompt[0]):
        proc.kill()
        fail("the update prompt did not close when answered")
    return proc


def main():
    with open(UPDATE, "rb") as f:
        signed = f.read()
    global SIGNATURE
    with open(UPDATE + ".minisig", "rb") as f:
        SIGNATURE = f.read()
    # One byte of the packed program changed, well past the headers.
    tampered = bytearray(signed)
    tampered[len(tampered) // 2] ^= 0x01

    with TestServer() as server, tempfile.TemporaryDirectory(prefix="orvane-update-") as work:
        app = os.path.join(work, "app")
        os.mkdir(app)
        app_exe = os.path.join(app, "orvane-media-player.exe")
        shutil.copy2(PROGRAM, app_exe)
        shutil.copy2(ENGINE, os.path.join(app, "libvlc.dll"))

        # By name (in offer): the numeric host would give the version 127.0.
        server.set_route("/software/nota.txt", body="")
        # By name here too: the server's certificate names both, but
        # Schannel under Wine matches only names.
        os.environ.update(ORVANE_SERVER_BASE="https://localhost:%d" % server.port,
                          ORVANE_CA_FILE=windows_path(test_ca_file()))

        with Prefix(os.path.join(work, "prefix")) as prefix:
            trusted = prefix.run([TRUST_ROOT, os.path.join(SIGNING, "ca.der")])
            if trusted.returncode != 0:
                fail("could not trust the test authority: %r" % trusted.stdout)

            proc = offer(prefix, server, app_exe, bytes(tampered))
            if not desktop.wait_for(lambda: desktop.window_ids("Error"), 90):
                proc.kill()
                fail("no error box for the altered installer; windows: %r"
                     % desktop.window_titles())
            if desktop.window_ids(WIZARD):
                fail("the altered installer was started")
            if proc.poll() is not None:
                fail("the program ended after refusing the installer")
            proc.kill()
            proc.wait()

            proc = offer(prefix, server, app_exe, signed, RENAMED)
            if not desktop.wait_for(lambda: desktop.window_ids("Error de Actualización"), 90):
                proc.kill()
                fail("no error box for the installer offered as another version; windows: %r"
                     % desktop.window_titles())
            if desktop.window_ids(WIZARD):
                fail("the installer offered as another version was started")
            if proc.poll() is not None:
                fail("the program ended after refusing the renamed installer")
            proc.kill()
            proc.wait()

            proc = offer(prefix, server, app_exe, signed)
            wizard = desktop.wait_for(lambda: desktop.window_ids(WIZARD), 90)
            try:
                status = proc.wait(timeout=30) if wizard else None
            except subprocess.TimeoutExpired:
                status = None
            if not wizard:
                proc.kill()
                fail("the signed installer did not start; windows: %r" % desktop.window_titles())
            # Told to install where the running program is, whoever
            # installed it there.
            folder = "/D=" + windows_path(app)
            started = installer_command_lines()
            if not any(line.endswith(folder) for line in started):
                fail("the installer was not given the program's folder %r: %r" % (folder, started))
            if status != 0:
                proc.kill()
                fail("the program did not close with status 0 after starting the installer: %r"
                     % status)
            requests = [r["path"] for r in server.requests()]
            if requests.count(PATH) != 2 or RENAMED in requests:
                fail("installer requests: %r" % requests)
    print("update: all checks passed")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The installer under Wine, run silently as an administrator's script would:
it puts the program, the Start-menu entry, the entry among the installed
applications and the file types in place without taking a type that another
program holds; an update waits for the running program to end; the
uninstaller takes everything away again and gives back what it took over."""

import os
import subprocess
import sys
import tempfile

from wine import Prefix, wait_for

INSTALLER = os.environ["ORVANE_INSTALLER"]
UPDATE = os.environ["ORVANE_UPDATE_INSTALLER"]
SIGNING = os.environ["ORVANE_SIGNING_DIR"]

APP = "Orvane Media Player"
INSTDIR = "C:\\Program Files\\" + APP
EXE = INSTDIR + "\\orvane-media-player.exe"
UNINSTALLER = INSTDIR + "\\uninstall.exe"
SHORTCUT = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\" + APP + ".lnk"
UNINST_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + APP
CLASSES = "HKLM\\Software\\Classes"
LIST = "OrvaneMediaPlayer.M3U"
# Each type its ProgID and Spanish name.
NAMES = {".mp4": "Vídeo MP4", ".mkv": "Vídeo Matroska (MKV)", ".avi": "Vídeo AVI",
         ".mp3": "Archivo de audio MP3", ".wav": "Archivo de audio WAV",
         ".flac": "Archivo de audio FLAC", ".mov": "Vídeo QuickTime (MOV)",
         ".wmv": "Vídeo de Windows Media (WMV)", ".mpg": "Vídeo MPEG", ".mpeg": "Vídeo MPEG",
         ".m3u": "Lista de reproducción M3U"}
TYPES = [(ext, LIST if ext == ".m3u" else "OrvaneMediaPlayer" + ext) for ext in NAMES]
SERVER_BASE = os.environ.get("ORVANE_SERVER_BASE_BUILT", "https://updates.orvane.invalid")
ENGINE_FILES = ("libvlc.dll", "libvlccore.dll", "plugins", "Licencias de VLC")
VERB = "Reproducir con Orvane Media Player"
COMMAND = '"%s" "%%1"' % EXE
# Held by another program before the player is installed.
FOREIGN = (".mp3", "OtroReproductor.mp3")

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


# The checks read the registry as one export each (Prefix.registry): a Wine
# program run per value would cost far more than the installer itself.
def expect_value(reg, key, name, expected):
    got = reg.value(key, name)
    check(got == expected, "%s [%s]: %r, expected %r" % (key, name or "(default)", got, expected))


def install(prefix, installer, *options, timeout=180):
    result = prefix.run([installer, "/S"] + list(options), timeout=timeout)
    check(result.returncode == 0, "%s %s ended with %d: %r"
          % (os.path.basename(installer), " ".join(options), result.returncode, result.stdout))


def uninstall(prefix, instdir=INSTDIR, root="HKLM"):
    # The uninstaller copies itself away and runs from there, so the run
    # ends before it has finished: wait for the folder to go.
    result = prefix.run([instdir + "\\uninstall.exe", "/S"])
    check(result.returncode == 0, "uninstaller ended with %d" % result.returncode)
    gone = wait_for(lambda: not os.path.exists(prefix.host_path(instdir)), 60)
    check(gone, "the installation folder is still there after uninstalling: %r"
          % (os.listdir(prefix.host_path(instdir)) if not gone else None))
    wait_for(lambda: not prefix.reg_key_exists(
        root + "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + APP), 30)


def check_installed(prefix, version, root="HKLM", instdir=INSTDIR, shortcut=SHORTCUT):
    EXE = instdir + "\\orvane-media-player.exe"
    UNINSTALLER = instdir + "\\uninstall.exe"
    COMMAND = '"%s" "%%1"' % EXE
    UNINST_KEY = root + "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + APP
    CLASSES = root + "\\Software\\Classes"
    INSTDIR = instdir
    SHORTCUT = shortcut
    reg = prefix.registry(root + "\\Software")
    for path in (EXE, UNINSTALLER, SHORTCUT):
        check(os.path.isfile(prefix.host_path(path)), "%s is missing" % path)
    if os.path.isfile(prefix.host_path(SHORTCUT)):
        with open(prefix.host_path(SHORTCUT), "rb") as f:
            check(EXE.encode("utf-16-le") in f.read(), "the Start-menu entry does not start %s" % EXE)
    # Wine's own list of installed programs reads the same entry.
    listed = prefix.run(["uninstaller", "--list"]).stdout.decode("utf-8", "replace")
    check("|||%s" % APP in listed, "not among the installed programs: %r" % listed)
    for name, expected in (("DisplayName", APP), ("DisplayVersion", version),
                           ("Publisher", "Orvane Media"), ("InstallLocation", INSTDIR),
                           ("UninstallString", '"%s"' % UNINSTALLER),
                           ("QuietUninstallString", '"%s" /S' % UNINSTALLER),
                           ("DisplayIcon", '"%s",0' % EXE), ("URLInfoAbout", SERVER_BASE),
                           ("HelpLink", SERVER_BASE)):
        expect_value(reg, UNINST_KEY, name, expected)
    for ext, progid in TYPES:
        expect_value(reg, CLASSES + "\\" + progid + "\\shell\\open\\command", None, COMMAND)
        expect_value(reg, CLASSES + "\\" + progid, "FriendlyTypeName", NAMES[ext])
        # The program's icon groups: 1 audio, 2 list, 3 video.
        kind = 2 if ext == ".m3u" else 1 if "audio" in NAMES[ext] else 3
        expect_value(reg, CLASSES + "\\" + progid + "\\DefaultIcon", None, '"%s",%d' % (EXE, kind))
    check(not reg.key_exists(CLASSES + "\\OrvaneMediaPlayer.Media"),
          "the one ProgID of earlier versions is left")
    capabilities = root + "\\Software\\" + APP + "\\Capabilities"
    expect_value(reg, capabilities, "ApplicationIcon", '"%s",0' % EXE)
    expect_value(reg, root + "\\Software\\" + APP, "InstallDir", INSTDIR)
    expect_value(reg, CLASSES + "\\Applications\\orvane-media-player.exe\\shell\\open\\command",
                 None, COMMAND)
    expect_value(reg, CLASSES + "\\Directory\\shell\\OrvaneMediaPlayer", None, VERB)
    expect_value(reg, CLASSES + "\\Directory\\shell\\OrvaneMediaPlayer\\command", None,
                 '"%s" "%%V"' % EXE)
    expect_value(reg, CLASSES + "\\Drive\\shell\\OrvaneMediaPlayer", None, VERB)
    expect_value(reg, CLASSES + "\\Drive\\shell\\OrvaneMediaPlayer\\command", None,
                 '"%s" "%%V."' % EXE)
    expect_value(reg, root + "\\Software\\RegisteredApplications", APP,
                 "Software\\" + APP + "\\Capabilities")
    for ext, progid in TYPES:
        expect_value(reg, CLASSES + "\\" + ext + "\\OpenWithProgids", progid, "")
        expect_value(reg, CLASSES + "\\Applications\\orvane-media-player.exe\\SupportedTypes",
                     ext, "")
        verb = CLASSES + "\\SystemFileAssociations\\" + ext + "\\shell\\OrvaneMediaPlayer"
        expect_value(reg, verb, None, VERB)
        expect_value(reg, verb + "\\command", None, COMMAND)


def check_defaults(prefix, mp3_default):
    reg = prefix.registry(CLASSES)
    for ext, progid in TYPES:
        # None: every type the player's, the foreign one too.
        expected = mp3_default if ext == FOREIGN[0] and mp3_default else progid
        expect_value(reg, CLASSES + "\\" + ext, None, expected)


def check_removed(prefix, root="HKLM", instdir=INSTDIR, shortcut=SHORTCUT):
    EXE = instdir + "\\orvane-media-player.exe"
    UNINSTALLER = instdir + "\\uninstall.exe"
    UNINST_KEY = root + "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + APP
    CLASSES = root + "\\Software\\Classes"
    reg = prefix.registry(root + "\\Software")
    # Nothing at all: not the engine a build bundled, not an empty folder.
    check(not os.path.exists(prefix.host_path(instdir)), "%s is left after uninstalling: %r"
          % (instdir, os.listdir(prefix.host_path(instdir))
             if os.path.exists(prefix.host_path(instdir)) else None))
    for path in (EXE, UNINSTALLER, shortcut):
        check(not os.path.exists(prefix.host_path(path)), "%s is left after uninstalling" % path)
    for key in (UNINST_KEY, CLASSES + "\\" + TYPES[0][1], CLASSES + "\\" + LIST,
                CLASSES + "\\Drive\\shell\\OrvaneMediaPlayer",
                CLASSES + "\\Applications\\orvane-media-player.exe",
                CLASSES + "\\Directory\\shell\\OrvaneMediaPlayer", root + "\\Software\\" + APP,
                root + "\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\orvane-media-player.exe"):
        check(not reg.key_exists(key), "%s is left after uninstalling" % key)
    listed = prefix.run(["uninstaller", "--list"]).stdout.decode("utf-8", "replace")
    check("|||%s" % APP not in listed, "still among the installed programs: %r" % listed)
    check(reg.value(root + "\\Software\\RegisteredApplications", APP) is None,
          "the Default Programs registration is left")
    for ext, progid in TYPES:
        check(reg.value(CLASSES + "\\" + ext + "\\OpenWithProgids", progid) is None,
              "%s still offers the player" % ext)
        check(not reg.key_exists(
            CLASSES + "\\SystemFileAssociations\\" + ext + "\\shell\\OrvaneMediaPlayer"),
            "%s keeps the context-menu entry" % ext)
        expected = FOREIGN[1] if ext == FOREIGN[0] and root == "HKLM" else None
        expect_value(reg, CLASSES + "\\" + ext, None, expected)


def check_signed(path):
    result = subprocess.run(["osslsigncode", "verify", "-CAfile", os.path.join(SIGNING, "ca.pem"),
                             "-in", path], capture_output=True, text=True)
    check(result.returncode == 0 and "Orvane Media" in result.stdout,
          "%s carries no valid signature of the publisher: %s" % (path, result.stdout[-500:]))


def update_while_running(prefix):
    """The update flow's order: the installer starts while the player still
    runs; it must wait, not fail, and finish once the player has ended."""
    before = os.path.getsize(prefix.host_path(EXE))
    player = prefix.start([EXE])
    try:
        # Running: its file is locked against writing.
        check(wait_for(lambda: player.poll() is None, 5), "the installed program did not start")
        setup = prefix.start([UPDATE, "/S"])
        try:
            waited = setup.wait(timeout=8)
        except subprocess.TimeoutExpired:
            waited = None
        check(waited is None, "the installer did not wait for the running program (status %r)"
              % waited)
        check(os.path.getsize(prefix.host_path(EXE)) == before,
              "the program was replaced while it ran")
    finally:
        player.kill()
        player.wait()
    try:
        status = setup.wait(timeout=120)
    except subprocess.TimeoutExpired:
        setup.kill()
        status = None
    check(status == 0, "the update did not finish once the program ended (status %r)" % status)


def user_folder(prefix):
    """The Windows path of this prefix's user's local application folder."""
    users = os.path.join(prefix.path, "drive_c", "users")
    name = [n for n in os.listdir(users) if n.lower() != "public"][0]
    return "C:\\users\\%s\\AppData\\Local" % name


def main():
    with tempfile.TemporaryDirectory(prefix="orvane-setup-") as work, \
            Prefix(os.path.join(work, "prefix")) as prefix:
        prefix.reg_add(CLASSES + "\\" + FOREIGN[0], None, FOREIGN[1])

        install(prefix, INSTALLER)
        check_installed(prefix, "2.2")
        check_defaults(prefix, FOREIGN[1])

        update_while_running(prefix)
        check_installed(prefix, "2.3")
        check_defaults(prefix, FOREIGN[1])
        for bundled in ENGINE_FILES:
            check(os.path.exists(prefix.host_path(INSTDIR + "\\" + bundled)),
                  "the bundled engine's %s is missing" % bundled)
        licence = prefix.host_path(INSTDIR + "\\Licencias de VLC\\COPYING.txt")
        check(os.path.isfile(licence) and "ñandú" in open(licence, encoding="utf-8").read(),
              "the bundled engine's licence text is not beside it")
        check_signed(prefix.host_path(UNINSTALLER))
        check_signed(prefix.host_path(EXE))

        # Then a build without the engine over it: the uninstaller still
        # takes the engine that the other build put there.
        install(prefix, INSTALLER, "/PERMITIRANTERIOR")
        check(os.path.exists(prefix.host_path(INSTDIR + "\\libvlc.dll")),
              "the engine went with an update that does not bundle it")
        uninstall(prefix)
        check_removed(prefix)

        # Asked to, it takes the foreign type too, and gives it back.
        install(prefix, INSTALLER, "/PREDETERMINADO")
        check_defaults(prefix, None)
        previous = "HKLM\\Software\\" + APP + "\\PreviousDefaults"
        expect_value(prefix.registry(previous), previous, FOREIGN[0], FOREIGN[1])
        uninstall(prefix)
        check_removed(prefix)

        # For this user alone: the user's own folder and registry, nothing
        # of the machine's.
        local = user_folder(prefix)
        user_dir = local + "\\Programs\\" + APP
        user_shortcut = ("C:" + local[2:local.rindex("\\Local")] +
                         "\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\" + APP + ".lnk")
        install(prefix, INSTALLER, "/CURRENTUSER")
        check_installed(prefix, "2.2", root="HKCU", instdir=user_dir, shortcut=user_shortcut)
        check(not prefix.registry("HKLM\\Software").key_exists("HKLM\\Software\\" + APP),
              "a per-user installation wrote the machine's registry")
        check(not os.path.exists(prefix.host_path(INSTDIR)),
              "a per-user installation wrote Program Files")
        # An update that names the folder (as the update flow does) stays
        # this user's.
        install(prefix, UPDATE, "/D=" + user_dir)
        check_installed(prefix, "2.3", root="HKCU", instdir=user_dir, shortcut=user_shortcut)
        uninstall(prefix, instdir=user_dir, root="HKCU")
        check_removed(prefix, root="HKCU", instdir=user_dir, shortcut=user_shortcut)

    check_signed(UPDATE)
    if failures:
        print("%d failed" % len(failures))
        sys.exit(1)
    print("installer: all checks passed")


if __name__ == "__main__":
    main()

"""A Wine prefix of a test's own: runs Windows programs in it, reads its
registry with Wine's reg.exe and maps its C: drive to host paths."""

import os
import shutil
import subprocess
import tempfile
import time

WINE = os.environ.get("ORVANE_WINE", "/usr/lib/wine/wine64")
WINESERVER = os.path.join(os.path.dirname(WINE), "wineserver")


class Prefix:
    def __init__(self, path):
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        self.path = path
        self.env = dict(os.environ, WINEPREFIX=path, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        # The server is kept running, so each program after the first
        # starts at once.
        subprocess.run([WINESERVER, "-p"], env=self.env, check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.run(["wineboot", "-i"], timeout=180)

    def close(self):
        subprocess.run([WINESERVER, "-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def start(self, args):
        """Starts a program; its output goes to the test's own."""
        return subprocess.Popen([WINE] + list(args), env=self.env, stdin=subprocess.DEVNULL)

    def run(self, args, timeout=120):
        """Runs a program to its end; stdout holds its output. The output is
        taken through a file, not a pipe: Wine's own helper processes, which
        outlive the program, would hold a pipe open."""
        with tempfile.TemporaryFile() as out:
            result = subprocess.run([WINE] + list(args), env=self.env, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.STDOUT, timeout=timeout)
            out.seek(0)
            result.stdout = out.read()
        return result

    def host_path(self, windows_path):
        """The host path of a path on the prefix's C: drive."""
        assert windows_path[:3].upper() == "C:\\", windows_path
        return os.path.join(self.path, "drive_c", *windows_path[3:].split("\\"))

    def reg_add(self, key, name, data):
        args = ["reg", "add", key, "/d", data, "/f"]
        args[3:3] = ["/ve"] if name is None else ["/v", name]
        result = self.run(args)
        if result.returncode != 0:
            raise RuntimeError("reg add %s failed: %r" % (key, result.stdout))

    def reg_value(self, key, name=None):
        """The data of a value (None: the key's default value) as text, or
        None when the key or the value does not exist."""
        args = ["reg", "query", key] + (["/ve"] if name is None else ["/v", name])
        result = self.run(args)
        if result.returncode != 0:
            return None
        for line in result.stdout.decode("utf-8", "replace").splitlines():
            parts = [p for p in line.strip().split("    ") if p]
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                return parts[2] if len(parts) > 2 else ""
        return None

    def reg_key_exists(self, key):
        return self.run(["reg", "query", key]).returncode == 0


def wait_for(condition, timeout, interval=0.2):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(interval)
    return condition()

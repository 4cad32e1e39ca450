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

    def registry(self, key):
        """The key with all its subkeys and values as they are now, read by
        one "reg export" rather than by a program run for each value."""
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "export.reg")
            result = self.run(["reg", "export", key, path, "/y"])
            if result.returncode != 0:
                raise RuntimeError("reg export %s failed: %r" % (key, result.stdout))
            with open(path, "rb") as f:
                return Registry(f.read())


ROOTS = {"HKEY_LOCAL_MACHINE": "HKLM", "HKEY_CURRENT_USER": "HKCU", "HKEY_CLASSES_ROOT": "HKCR",
         "HKEY_USERS": "HKU", "HKEY_CURRENT_CONFIG": "HKCC"}


class Registry:
    """Keys and values of a .reg export, looked up as Prefix.reg_value and
    Prefix.reg_key_exists look them up (names without regard to case)."""

    def __init__(self, exported):
        text = exported.decode("utf-16") if exported[:2] in (b"\xff\xfe", b"\xfe\xff") \
            else exported.decode("utf-8")
        # Long values go on over several lines, each but the last ending "\".
        text = text.replace("\\\r\n  ", "").replace("\\\n  ", "")
        self.keys = {}
        values = None
        for line in text.splitlines():
            if line.startswith("[") and line.endswith("]"):
                root, _, rest = line[1:-1].partition("\\")
                key = ROOTS.get(root.upper(), root) + ("\\" + rest if rest else "")
                values = self.keys.setdefault(key.lower(), {})
            elif values is not None and line and line[0] in "@\"":
                name, data = self._entry(line)
                values[name] = data

    @staticmethod
    def _string(text, start):
        """The quoted string of .reg text that starts at `start` and the
        index after it."""
        out = []
        i = start + 1
        while text[i] != '"':
            if text[i] == "\\":
                i += 1
            out.append(text[i])
            i += 1
        return "".join(out), i + 1

    @classmethod
    def _entry(cls, line):
        if line.startswith("@="):
            name, rest = None, line[2:]
        else:
            name, end = cls._string(line, 0)
            name, rest = name.lower(), line[end + 1:]
        if rest.startswith('"'):
            return name, cls._string(rest, 0)[0]
        kind, _, data = rest.partition(":")
        if kind == "dword":
            return name, "0x%x" % int(data, 16)
        raw = bytes(int(b, 16) for b in data.replace(" ", "").split(",") if b)
        if kind in ("hex(2)", "hex(7)"):
            return name, raw.decode("utf-16-le").rstrip("\0")
        return name, raw.hex() if raw else ""

    def value(self, key, name=None):
        values = self.keys.get(key.lower())
        if values is None:
            return None
        return values.get(name.lower() if name is not None else None)

    def key_exists(self, key):
        return key.lower() in self.keys


def wait_for(condition, timeout, interval=0.2):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(interval)
    return condition()

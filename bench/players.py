#!/usr/bin/env python3
"""The player beside the players a user would pick instead, side by side in
one run on one display (Xvfb with openbox), in interleaved rounds:

  playback   CPU seconds and wall time to the end of a generated 20 s
             H.264+AAC clip (640x360, 1280x720 and 1920x1080, 30 fps), and
             the peak memory (VmHWM) on the way: ours (with the video output
             its rule picks here, and with OpenGL forced, and with its frame
             sized so that its video area is the clip's size); cvlc with the same
             outputs as ours drawing the picture at our size (a window of our
             video area's size) and at the clip's own size, and with OpenGL
             at our size; VLC's Qt interface; mpv's X11 output at our size.
             For ours and cvlc the size of the engine's picture window is
             printed ("drawn"): at the clip's size no scaling happens.
  first      launch to first frame: the whole screen read every few
             milliseconds until the clip's picture is on it (tools/frame_watch)
  idle       CPU of ours open with an empty playlist, and paused on the clip
  second     whole process time of a launch that hands two files to a
             running instance: ours against VLC's --one-instance
             --playlist-enqueue inside one D-Bus session

Every player meets the same audio set-up: no sound device, each engine's
own default audio output (it fails, and the video plays on). VLC refuses to
run as root, so everything (ours too, for fairness) runs as an unprivileged
user: the one named by ORVANE_BENCH_USER, else "orvane-bench", made as a
system user when it does not exist. The load average is printed with each
round: the machine may be shared.

Run with `make bench`, or on its own:
  BUILD=build XVFB_SCREEN=2560x1440x24 tests/support/with-xvfb python3 bench/players.py
Knobs: BENCH_ROUNDS (playback rounds, 3), BENCH_FIRST_ROUNDS (7),
BENCH_IDLE_ROUNDS (3), BENCH_CLIP_SECONDS (20), BENCH_IDLE_SECONDS (20),
BENCH_ONLY (comma-separated among playback,first,idle,second), BENCH_PLAYERS
(player names, separated by semicolons, for the playback figures).
"""

import json
import os
import re
import pwd
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
TICK = os.sysconf("SC_CLK_TCK")
USER = os.environ.get("ORVANE_BENCH_USER", "orvane-bench")
ROUNDS = int(os.environ.get("BENCH_ROUNDS", "3"))
FIRST_ROUNDS = int(os.environ.get("BENCH_FIRST_ROUNDS", "7"))
IDLE_ROUNDS = int(os.environ.get("BENCH_IDLE_ROUNDS", "3"))
CLIP_SECONDS = int(os.environ.get("BENCH_CLIP_SECONDS", "20"))
IDLE_SECONDS = float(os.environ.get("BENCH_IDLE_SECONDS", "20"))
ONLY = set(filter(None, os.environ.get("BENCH_ONLY", "playback,first,idle,second").split(",")))
# Our window's client area; VLC Qt is given the same, and cvlc and mpv,
# whose windows are all video, a window of our video area's size: every
# player then draws the same picture size (790x444 for these clips). The
# area is 790x607 at the default window size (the control bar holds the
# volume on a line of its own there).
WINDOW = (1100, 750)
OUR_VIDEO_AREA = (790, 607)
CLIP_SIZES = (("360p", "640x360"), ("720p", "1280x720"), ("1080p", "1920x1080"))
# The video outputs ours picks on a display whose OpenGL is software only.
NO_OPENGL = ["--gl=none", "--gles2=none"]


# ---- as root: the user, the clips, then the rest as that user ----------

def ensure_user():
    try:
        return pwd.getpwnam(USER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                        USER], check=True)
        return pwd.getpwnam(USER)


def make_clips(folder):
    clips = {}
    for name, size in CLIP_SIZES:
        path = os.path.join(folder, "clip-%s.mp4" % name)
        subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                        "-f", "lavfi", "-i", "testsrc2=size=%s:rate=30:duration=%d" % (size, CLIP_SECONDS),
                        "-f", "lavfi", "-i", "sine=frequency=440:duration=%d" % CLIP_SECONDS,
                        "-c:v", "libx264", "-preset", "medium", "-pix_fmt", "yuv420p",
                        "-c:a", "aac", "-b:a", "128k", "-shortest", path], check=True)
        os.chmod(path, 0o644)
        clips[name] = path
    return clips


def outer():
    build = os.path.abspath(os.environ.get("BUILD", "build"))
    missing = [p for p in ("cvlc", "vlc", "mpv", "dbus-run-session", "xdotool", "xwininfo") if not shutil.which(p)]
    if missing:
        sys.exit("players.py: missing %s (scripts/run-bench.sh installs bench/debian-packages.txt)"
                 % ", ".join(missing))
    work = tempfile.mkdtemp(prefix="orvane-players-")
    try:
        os.chmod(work, 0o755)
        bindir = os.path.join(work, "bin")
        os.mkdir(bindir)
        # Our programs are copied where the other user can run them.
        for name in ("orvane-media-player", "orvane-media-player-gui"):
            shutil.copy2(os.path.join(build, name), bindir)
        shutil.copy2(os.path.join(build, "bench", "tools", "frame_watch"), bindir)
        clips = make_clips(work)
        home = os.path.join(work, "home")
        os.mkdir(home)
        config = {"work": work, "bin": bindir, "clips": clips, "home": home}
        with open(os.path.join(work, "config.json"), "w") as f:
            json.dump(config, f)
        env = {k: v for k, v in os.environ.items() if k in ("DISPLAY", "PATH", "LANG", "BENCH_ROUNDS",
                                                             "BENCH_FIRST_ROUNDS", "BENCH_IDLE_ROUNDS",
                                                             "BENCH_CLIP_SECONDS", "BENCH_IDLE_SECONDS",
                                                             "BENCH_ONLY", "BENCH_PLAYERS")}
        env.update(HOME=home, ORVANE_SERVER_BASE="https://127.0.0.1:9")
        if os.geteuid() == 0:
            user = ensure_user()
            os.chown(home, user.pw_uid, user.pw_gid)
            # The display must let the other user in.
            if shutil.which("xhost"):
                subprocess.run(["xhost", "+si:localuser:" + USER], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
            # runuser sets HOME from the account; ours is the private one.
            cmd = ["runuser", "-u", USER, "--", "env", "HOME=" + home]
        else:
            cmd = []
        # The system's Python: one under root's home is not the user's to run.
        python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
        cmd += ["dbus-run-session", "--", python, os.path.abspath(__file__), "--inner",
                os.path.join(work, "config.json")]
        sys.exit(subprocess.run(cmd, env=env).returncode)
    finally:
        shutil.rmtree(work, ignore_errors=True)


# ---- as the user: the measurements ---------------------------------------

def cpu_of(pid):
    """CPU seconds of a live process (all its threads)."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def hwm_of(pid):
    """Peak resident memory of a live process, in MB."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def windows_of(pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout
    return [w for w in out.split()]


def windows_named(instance):
    """Visible windows whose WM_CLASS instance name is `instance`: the way
    to find a window that does not say which process made it (no
    _NET_WM_PID), as cvlc's video window."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "^%s$" % instance],
                         capture_output=True, text=True).stdout
    return [w for w in out.split()]


def children_of(wid):
    """The child windows of `wid` as (id, width, height), in stacking order."""
    out = subprocess.run(["xwininfo", "-children", "-id", wid], capture_output=True,
                         text=True).stdout
    found = []
    for m in re.finditer(r"^\s+(0x[0-9a-f]+) .*?\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s", out, re.M):
        found.append((m.group(1), int(m.group(2)), int(m.group(3))))
    return found


def picture_window(wid):
    """(id, width, height) of the window the engine draws the picture in:
    VLC's X11 output makes a child window of the picture's drawn size
    inside the window it is given (ours: the video panel's native window,
    the frame's largest child; cvlc: its own window)."""
    best = None
    for _ in range(3):
        kids = [k for k in children_of(wid) if k[1] > 1 and k[2] > 1]
        if not kids:
            return best
        best = max(kids, key=lambda k: k[1] * k[2])
        wid = best[0]
    return best


def title_of(wid):
    return subprocess.run(["xdotool", "getwindowname", wid], capture_output=True,
                          text=True).stdout.strip()


def window_size(wid):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True,
                         text=True).stdout
    fields = dict(line.split("=", 1) for line in out.split() if "=" in line)
    try:
        return (int(fields["WIDTH"]), int(fields["HEIGHT"]))
    except (KeyError, ValueError):
        return None


def wait_window(pid, title_part="", timeout=30):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        for w in windows_of(pid):
            if title_part in title_of(w):
                return w
        time.sleep(0.05)
    return None


class Player:
    """`size`: the size its window is held at while it plays, for players
    whose window would otherwise take the picture's size. `window_class`:
    the WM_CLASS instance name its windows are found by, for a player whose
    windows carry no _NET_WM_PID (it plays alone, so nothing else has that
    name); else they are found by its process."""
    def __init__(self, name, argv, env=None, exits_at_end=True, size=None, before=None,
                 window_class=None, video_area_at_clip_size=False):
        self.name, self.argv, self.env = name, argv, env or {}
        self.exits_at_end, self.size, self.before = exits_at_end, size, before
        self.window_class = window_class
        # Ours with its frame sized so that its video area is the clip's
        # size: the picture is then drawn unscaled, as cvlc at its own size.
        self.video_area_at_clip_size = video_area_at_clip_size

    def windows(self, pid):
        return windows_named(self.window_class) if self.window_class else windows_of(pid)

    def start(self, *files):
        if self.before:
            self.before()
        env = dict(os.environ, **self.env)
        return subprocess.Popen(self.argv + list(files), env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)


def reset_vlc_qt_config():
    """VLC Qt as a user has it after the first start: the privacy question
    answered. Its pop-ups of unimportant errors are off too: with no sound
    device it opens one on top of its own picture, which the first-frame
    watch would then wait to see past. Written afresh before every start, so
    no round inherits the window size or the recent list of the one before."""
    folder = os.path.join(os.environ["HOME"], ".config", "vlc")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(os.path.join(folder, "vlcrc"), "w") as f:
        f.write("[qt]\nqt-privacy-ask=0\nqt-error-dialogs=0\n")


def end_process(proc):
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()


def fit_video_area(wid, clip_size):
    """Sizes our frame `wid` so that its video area (the panel's native
    window, the frame's largest child) is `clip_size`. Where the frame's
    least width (or the control bar's layout at that width) keeps the area
    larger, the picture is still fitted by one side, unscaled: the engine's
    picture window then has the clip's size, which the bench reports."""
    kids = [k for k in children_of(wid) if k[1] > 1 and k[2] > 1]
    frame = window_size(wid)
    if not kids or not frame:
        return
    panel = max(kids, key=lambda k: k[1] * k[2])
    if panel[1] >= clip_size[0] and panel[2] >= clip_size[1] and (
            panel[1] == clip_size[0] or panel[2] == clip_size[1]):
        return
    want = (frame[0] + clip_size[0] - panel[1], frame[1] + clip_size[1] - panel[2])
    if want != frame:
        subprocess.run(["xdotool", "windowsize", wid, *map(str, want)])


def largest_window(windows):
    """The largest of `windows` (a player's main window beside any small
    ones it maps, such as a tooltip)."""
    sized = [(window_size(w), w) for w in windows]
    sized = [(s[0] * s[1], w) for s, w in sized if s]
    return max(sized)[1] if sized else None


def play_to_end(player, clip, clip_size):
    """(CPU s, wall s, peak MB, drawn picture size) of playing `clip` to its
    end. A player that stays open at the end (ours) counts as ended once its
    CPU stops moving; its time is that of its last CPU use. The drawn size
    is that of the engine's picture window once the window is no longer
    held, for the players drawing with VLC's X11 output (else None: its
    OpenGL output draws the bars itself in a window of the whole area)."""
    start = time.monotonic()
    proc = player.start(clip)
    hwm = cpu = 0.0
    last_move = start
    next_size_check = start
    held = False
    drawn = None
    while True:
        time.sleep(0.05)
        waited, status, usage = os.wait4(proc.pid, os.WNOHANG)
        now = time.monotonic()
        if waited:
            proc.returncode = status
            return usage.ru_utime + usage.ru_stime, now - start, hwm, drawn
        try:
            c = cpu_of(proc.pid)
            hwm = max(hwm, hwm_of(proc.pid))
        except (FileNotFoundError, ProcessLookupError):
            continue
        if c > cpu + 0.004:
            cpu, last_move = c, now
        # VLC sizes its window to the picture once it knows the picture's
        # size, so the window is held at its size over the first seconds.
        # cvlc's video window does not name its process: it is found by its
        # class (a search by process found nothing, and cvlc drew at the
        # clip's own size).
        if player.size and now < start + 6.0 and now >= next_size_check:
            next_size_check = now + 0.25
            for w in player.windows(proc.pid):
                held = True
                if window_size(w) != player.size:
                    subprocess.run(["xdotool", "windowsize", w, *map(str, player.size)])
        if player.size and not held and now >= start + 6.0:
            # Its figures would be those of another picture size.
            print("  %s: no window found to hold at %dx%d" % (player.name, *player.size), flush=True)
            held = True
        if player.video_area_at_clip_size and now < start + 6.0 and now >= next_size_check:
            # Checked all along the first seconds: the frame may be laid out
            # again once the engine has started.
            next_size_check = now + 0.1
            main = largest_window(player.windows(proc.pid))
            if main:
                fit_video_area(main, clip_size)
        if (drawn is None and now >= start + 7.0 and player.name.startswith(("ours", "cvlc"))
                and "OpenGL" not in player.name):
            main = largest_window(player.windows(proc.pid))
            picture = picture_window(main) if main else None
            drawn = (picture[1], picture[2]) if picture else (0, 0)
        if not player.exits_at_end and now - last_move > 2.0 and now - start > 3.0:
            end_process(proc)
            return cpu, last_move - start, hwm, drawn
        if now - start > CLIP_SECONDS * 4 + 30:
            end_process(proc)
            return float("nan"), float("nan"), hwm, drawn


def first_frame(tools, player, clip):
    if player.before:
        player.before()
    out = subprocess.run([os.path.join(tools, "frame_watch"), "30", *player.argv, clip],
                         env=dict(os.environ, **player.env), capture_output=True, text=True)
    return float(out.stdout) if out.returncode == 0 else float("nan")


def idle_cost(player, files, pause_key=None, title_part=""):
    """Share of one core (%) the player uses over IDLE_SECONDS, open with
    `files` (paused with `pause_key` once playing, when given)."""
    proc = player.start(*files)
    try:
        wid = wait_window(proc.pid, title_part)
        if wid is None:
            return float("nan")
        time.sleep(2.5)
        if pause_key:
            # Keys sent to a window without focus are marked as synthetic,
            # and the toolkit drops them: the window is focused first.
            subprocess.run(["xdotool", "windowactivate", "--sync", wid])
            subprocess.run(["xdotool", "key", pause_key])
        time.sleep(2.0)
        c0 = cpu_of(proc.pid)
        time.sleep(IDLE_SECONDS)
        return (cpu_of(proc.pid) - c0) / IDLE_SECONDS * 100
    finally:
        end_process(proc)


def timed_run(argv):
    start = time.monotonic()
    subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - start


def describe(values, unit, digits=2):
    good = [v for v in values if v == v]
    if not good:
        return "failed"
    fmt = "%%.%df" % digits
    med = statistics.median(good)
    text = (fmt + " %s (%s–%s, n=%d)") % (med, unit, fmt % min(good), fmt % max(good), len(good))
    return text


def median(values):
    good = [v for v in values if v == v]
    return statistics.median(good) if good else float("nan")


def ratio_line(label, ours, theirs, goal=None):
    pairs = [a / b for a, b in zip(ours, theirs) if a == a and b == b and b > 0]
    if not pairs:
        return "  %-44s failed" % label
    text = "  %-44s %.2f× (%.2f–%.2f)" % (label, statistics.median(pairs), min(pairs), max(pairs))
    return text + (" goal ≤ %.2f×" % goal if goal else "")


def difference_line(label, ours, theirs, goal):
    pairs = [a - b for a, b in zip(ours, theirs) if a == a and b == b]
    if not pairs:
        return "  %-44s failed" % label
    return "  %-44s %+.3f s (%+.3f–%+.3f) goal ≤ %+.2f s" % (
        label, statistics.median(pairs), min(pairs), max(pairs), goal)


def load_text():
    return "load average %.1f %.1f %.1f" % os.getloadavg()


def inner(config_path):
    with open(config_path) as f:
        cfg = json.load(f)
    bindir, clips = cfg["bin"], cfg["clips"]
    ours_exe = os.path.join(bindir, "orvane-media-player")
    quiet_vlc = ["--no-video-title-show", "--play-and-exit", "--no-one-instance"]
    vlc_qt = ["vlc", "-I", "qt", *quiet_vlc, "--no-qt-video-autoresize"]
    # The playback players; CLIP_PLAYERS says which play the 1080p clip
    # too (the pairs with a goal, and mpv beside them).
    players = {
        "ours": Player("ours", [ours_exe], exits_at_end=False),
        "ours, own size": Player("ours, own size", [ours_exe], exits_at_end=False,
                                 video_area_at_clip_size=True),
        "ours, OpenGL": Player("ours, OpenGL", [ours_exe], {"ORVANE_VIDEO_OUTPUT": "gl"},
                               exits_at_end=False),
        "cvlc X11, our size": Player("cvlc X11, our size", ["cvlc", *quiet_vlc, *NO_OPENGL],
                                     size=OUR_VIDEO_AREA, window_class="vlc"),
        "cvlc X11, own size": Player("cvlc X11, own size", ["cvlc", *quiet_vlc, *NO_OPENGL],
                                     window_class="vlc"),
        "cvlc OpenGL, our size": Player("cvlc OpenGL, our size", ["cvlc", *quiet_vlc],
                                        size=OUR_VIDEO_AREA, window_class="vlc"),
        "VLC Qt": Player("VLC Qt", vlc_qt, size=WINDOW, before=reset_vlc_qt_config),
        "mpv X11, our size": Player("mpv X11, our size", [
            "mpv", "--no-config", "--really-quiet", "--vo=x11",
            "--geometry=%dx%d" % OUR_VIDEO_AREA], size=OUR_VIDEO_AREA),
    }
    every_clip = {"ours", "ours, own size", "cvlc X11, our size", "cvlc X11, own size",
                  "mpv X11, our size"}
    print("machine: %s, %d cores; %s" % (cpu_model(), os.cpu_count(), mesa_renderer()))
    print("engine: %s; %s" % (vlc_version(), mpv_version()))
    print("audio: no sound device; every player keeps its engine's default audio output,"
          " which fails, and the video plays on")
    print("outputs: ours as its rule picks here (X11 output: OpenGL is software), or OpenGL"
          " forced; cvlc %s (X11 output) or its default (OpenGL); VLC Qt its default (OpenGL);"
          " mpv --vo=x11" % " ".join(NO_OPENGL))
    print("picture: every player draws %s at our size, fitted into %dx%d (ours: its video area;"
          " cvlc and mpv: their window held at that size); \"own size\" draws it unscaled (ours:"
          " the frame sized once mapped so that its video area is the clip's size; cvlc: its"
          " window left at the picture's size); \"drawn\": the engine's picture window"
          % (", ".join(n for n, _ in CLIP_SIZES), *OUR_VIDEO_AREA))
    print("VLC Qt: window %dx%d, privacy question answered, error pop-ups off" % WINDOW)
    print("clips %d s 30 fps H.264+AAC; %s" % (CLIP_SECONDS, load_text()))
    sys.stdout.flush()

    clip_sizes = {n: tuple(map(int, s.split("x"))) for n, s in CLIP_SIZES}
    chosen = [n for n in os.environ.get("BENCH_PLAYERS", ";".join(players)).split(";") if n in players]
    if "playback" in ONLY:
        results = {(p, c): [] for p in chosen for c in clips}
        for r in range(ROUNDS):
            for clip in clips:
                for name in chosen:
                    if clip == "1080p" and name not in every_clip:
                        continue
                    results[(name, clip)].append(play_to_end(players[name], clips[clip],
                                                             clip_sizes[clip]))
            print("  playback round %d of %d done, %s" % (r + 1, ROUNDS, load_text()), flush=True)
        print("\nplayback to the end (median, min–max):")
        for clip in clips:
            print(" %s:" % clip)
            for name in chosen:
                runs = results[(name, clip)]
                if not runs:
                    continue
                drawn = sorted({"%dx%d" % x[3] for x in runs if x[3]})
                print("  %-22s CPU %s   wall %s   peak %s%s" % (
                    name, describe([x[0] for x in runs], "s"), describe([x[1] for x in runs], "s", 1),
                    describe([x[2] for x in runs], "MB", 0),
                    "   drawn " + "/".join(drawn) if drawn else ""))
            cpu = {n: [x[0] for x in results[(n, clip)]] for n in chosen if results[(n, clip)]}
            hwm = {n: [x[2] for x in results[(n, clip)]] for n in chosen if results[(n, clip)]}
            for label, a, b, table, goal in (
                    ("CPU ours / cvlc X11 at our size", "ours", "cvlc X11, our size", cpu, 0.95),
                    ("CPU ours / cvlc X11, both at the clip's size", "ours, own size",
                     "cvlc X11, own size", cpu, 1.05),
                    ("CPU ours at our size / cvlc at its own size", "ours", "cvlc X11, own size",
                     cpu, None),
                    ("CPU ours / mpv X11 at our size", "ours", "mpv X11, our size", cpu, None),
                    ("CPU ours OpenGL / cvlc OpenGL at our size", "ours, OpenGL",
                     "cvlc OpenGL, our size", cpu, 1.05),
                    ("peak ours / VLC Qt", "ours", "VLC Qt", hwm, 0.8)):
                if a in table and b in table:
                    print(ratio_line(label, table[a], table[b], goal))
        sys.stdout.flush()

    if "first" in ONLY:
        tools = bindir
        first_players = {
            "ours": players["ours"],
            "cvlc X11, our size": players["cvlc X11, our size"],
            "VLC Qt": players["VLC Qt"],
            "VLC Qt, X11 output": Player("VLC Qt, X11 output", vlc_qt + NO_OPENGL,
                                         before=reset_vlc_qt_config),
        }
        first = {n: [] for n in first_players}
        for _ in range(FIRST_ROUNDS):
            for n, player in first_players.items():
                first[n].append(first_frame(tools, player, clips["360p"]))
        print("\nlaunch to first frame, 360p clip (%s):" % load_text())
        for n in first_players:
            print("  %-22s %s" % (n, describe(first[n], "s", 3)))
        print(difference_line("ours − cvlc X11", first["ours"], first["cvlc X11, our size"], 0.1))
        print(ratio_line("ours / VLC Qt", first["ours"], first["VLC Qt"], 0.6))
        print(ratio_line("ours / VLC Qt with the X11 output", first["ours"],
                         first["VLC Qt, X11 output"]))
        sys.stdout.flush()

    if "idle" in ONLY:
        empty, paused = [], []
        clip_name = os.path.basename(clips["360p"])
        for _ in range(IDLE_ROUNDS):
            empty.append(idle_cost(players["ours"], []))
            paused.append(idle_cost(players["ours"], [clips["360p"]], "ctrl+space",
                                    title_part=clip_name))
        print("\nidle, share of one core over %d s (goal < 0.5 %%; %s):" % (IDLE_SECONDS, load_text()))
        print("  ours, empty playlist   %s" % describe(empty, "%"))
        print("  ours, paused on 360p   %s" % describe(paused, "%"))
        sys.stdout.flush()

    if "second" in ONLY:
        files = [clips["360p"], clips["720p"]]
        ours_times, vlc_times = [], []
        ours_main = players["ours"].start()
        reset_vlc_qt_config()
        vlc_main = Player("VLC", ["vlc", "-I", "qt", "--one-instance"]).start()
        try:
            if not wait_window(ours_main.pid) or not wait_window(vlc_main.pid):
                print("\nsecond launch: an instance showed no window")
            else:
                time.sleep(1.0)
                for _ in range(ROUNDS):
                    for _ in range(4):
                        ours_times.append(timed_run([ours_exe, *files]))
                        vlc_times.append(timed_run(["vlc", "--one-instance", "--playlist-enqueue",
                                                    *files]))
                print("\nsecond launch handing two files to a running instance, whole process (%s):"
                      % load_text())
                print("  ours   %s" % describe([t * 1000 for t in ours_times], "ms", 1))
                print("  VLC    %s" % describe([t * 1000 for t in vlc_times], "ms", 1))
                print(ratio_line("ours / VLC", ours_times, vlc_times, 0.5))
        finally:
            end_process(ours_main)
            end_process(vlc_main)


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown CPU"


def mesa_renderer():
    if shutil.which("glxinfo"):
        out = subprocess.run(["glxinfo", "-B"], capture_output=True, text=True).stdout
        for line in out.splitlines():
            if "OpenGL renderer" in line:
                return line.strip()
    return "Xvfb (no DRI: OpenGL is Mesa's software renderer)"


def mpv_version():
    out = subprocess.run(["mpv", "--version"], capture_output=True, text=True).stdout
    return " ".join(out.split()[:2]) if out else "mpv"


def vlc_version():
    out = subprocess.run(["cvlc", "--version"], capture_output=True, text=True).stdout
    return out.splitlines()[0] if out else "VLC"


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--inner":
        inner(sys.argv[2])
    else:
        outer()

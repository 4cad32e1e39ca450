#!/usr/bin/env python3
"""What the cheaper software scaler costs in picture quality. Where the
video output scales in software (the X11 output), the player asks the
engine for bilinear scaling instead of its default bicubic. Both come from
libswscale, the library the engine scales with; ffmpeg runs the same
filters here. Every frame of each test clip (made as bench/players.py
makes its clips: ffmpeg's test source, H.264) is scaled to the picture size the
player draws at its default window size (790x444 in its 790x607 video
area) with bicubic and with the candidate, and the two are compared: SSIM
and PSNR over all frames. The candidate passes when it stays within the
thresholds below on every clip.

Run with `make bench`, or on its own: python3 bench/scaler_quality.py
Knob: BENCH_SCALER_SECONDS (5: 150 frames a clip; the test source's
patterns move through every part of the picture well within that).
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

CLIP_SECONDS = int(os.environ.get("BENCH_SCALER_SECONDS", "5"))
CLIP_SIZES = (("360p", "640x360"), ("720p", "1280x720"), ("1080p", "1920x1080"))
PICTURE = (790, 444)
# Below these a viewer starts to see the difference on fine detail (the
# test source's text and thin lines): SSIM 0.99 and 40 dB PSNR.
MIN_SSIM = 0.99
MIN_PSNR = 40.0
# The one the player uses, and the next cheaper one for comparison.
CANDIDATES = ("bilinear", "fast_bilinear")


def make_clip(folder, name, size):
    path = os.path.join(folder, "clip-%s.mp4" % name)
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                    "-f", "lavfi", "-i", "testsrc2=size=%s:rate=30:duration=%d" % (size, CLIP_SECONDS),
                    "-c:v", "libx264", "-preset", "medium", "-pix_fmt", "yuv420p", path], check=True)
    return path


def compare(clip, flags):
    """(SSIM, PSNR dB) of `flags` scaling against bicubic over the clip."""
    w, h = PICTURE
    graph = ("[0:v]split[a][b];[a]scale=%d:%d:flags=%s[x];[b]scale=%d:%d:flags=bicubic[y];"
             "[x]split[x1][x2];[y]split[y1][y2];[x1][y1]ssim;[x2][y2]psnr" % (w, h, flags, w, h))
    out = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-i", clip, "-filter_complex", graph,
                          "-f", "null", "-"], capture_output=True, text=True)
    ssim = re.search(r"SSIM .* All:([0-9.]+)", out.stderr)
    psnr = re.search(r"PSNR .* average:([0-9.]+|inf)", out.stderr)
    if out.returncode != 0 or not ssim or not psnr:
        sys.exit("scaler_quality.py: ffmpeg failed on %s:\n%s" % (clip, out.stderr[-2000:]))
    return float(ssim.group(1)), float(psnr.group(1))


def main():
    if not shutil.which("ffmpeg"):
        sys.exit("scaler_quality.py: ffmpeg is missing")
    with tempfile.TemporaryDirectory(prefix="orvane-scaler-") as folder:
        clips = [(name, make_clip(folder, name, size)) for name, size in CLIP_SIZES]
        print("scaled to %dx%d, against bicubic, all frames of %d s clips"
              " (pass: SSIM ≥ %.2f and PSNR ≥ %.0f dB on every clip):" % (*PICTURE, CLIP_SECONDS,
                                                                           MIN_SSIM, MIN_PSNR))
        for flags in CANDIDATES:
            worst_ssim, worst_psnr = 1.0, float("inf")
            for name, clip in clips:
                ssim, psnr = compare(clip, flags)
                worst_ssim, worst_psnr = min(worst_ssim, ssim), min(worst_psnr, psnr)
                print("  %-14s %-6s SSIM %.4f  PSNR %.1f dB" % (flags, name, ssim, psnr))
            verdict = "passes" if worst_ssim >= MIN_SSIM and worst_psnr >= MIN_PSNR else "fails"
            print("  %-14s %s (worst SSIM %.4f, PSNR %.1f dB)" % (flags, verdict, worst_ssim,
                                                                  worst_psnr))


if __name__ == "__main__":
    main()

#!/bin/sh
# Makes the README's screenshot of the Windows program: the cross-built
# executable under Wine on Xvfb, beside the stand-in engine, with a playlist,
# at the scaling most Windows laptops use: 150 % (LogPixels 144; SHOT_DPI
# sets another, 96 being 100 %).
# Usage: scripts/screenshot-windows.sh WIN_BUILD_DIR OUTPUT.png
set -eu
cd "$(dirname "$0")/.."
root=$PWD
win=$(cd "$1" && pwd)
out=$(realpath -m "$2")
media="$win/test-data/media"
tests/support/make_media.sh "$media" >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf 'video.mp4\tlength=30000\ttitle=Vídeo de prueba\tartist=Orvane\n' >"$tmp/engine.txt"
script_win="Z:$(printf '%s' "$tmp/engine.txt" | sed 's|/|\\|g')"
dpi=${SHOT_DPI:-144}
cat > "$tmp/shot.sh" <<SHOT
set -eu
export ORVANE_SERVER_BASE=https://127.0.0.1:9 ORVANE_STANDIN_SCRIPT='$script_win'
WINEPREFIX="$win/wineprefix" /usr/lib/wine/wineserver -w 2>/dev/null || true
log_pixels() {
    WINEPREFIX="$win/wineprefix" WINEDEBUG=-all /usr/lib/wine/wine64 reg add 'HKCU\Control Panel\Desktop' \
        /v LogPixels /t REG_DWORD /d "\$1" /f >/dev/null 2>&1
}
log_pixels $dpi
trap 'log_pixels 96; WINEPREFIX="$win/wineprefix" /usr/lib/wine/wineserver -w 2>/dev/null || true' EXIT
cd "$media"
"$root/tests/windows/wine-run" "$win" --stand-in "$win/orvane-media-player.exe" \
    video.mp4 tagged.mp3 tone1.wav tone2.wav long.mp3 >/dev/null 2>&1 &
pid=\$!
. "$root/scripts/shoot_window.sh"
shoot_window \$pid '^Orvane Media Player - Orvane - V' "$out" 3
wait \$pid 2>/dev/null || true
WINEPREFIX="$win/wineprefix" /usr/lib/wine/wineserver -w 2>/dev/null || true
SHOT
# Room for the window at 150 % (1650 x 1125) and its frame.
XVFB_SCREEN=1920x1300x24 tests/support/with-xvfb tests/support/netns-run sh "$tmp/shot.sh"
echo "wrote $out"

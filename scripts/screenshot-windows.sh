#!/bin/sh
# Makes the README's screenshot of the Windows program: the cross-built
# executable under Wine on Xvfb, beside the stand-in engine, with a playlist.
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
cat > "$tmp/shot.sh" <<SHOT
set -eu
export ORVANE_SERVER_BASE=https://127.0.0.1:9 ORVANE_STANDIN_SCRIPT='$script_win'
WINEPREFIX="$win/wineprefix" /usr/lib/wine/wineserver -w 2>/dev/null || true
cd "$media"
"$root/tests/windows/wine-run" "$win" --stand-in "$win/orvane-media-player.exe" \
    video.mp4 tagged.mp3 tone1.wav tone2.wav long.mp3 >/dev/null 2>&1 &
pid=\$!
. "$root/scripts/shoot_window.sh"
shoot_window \$pid '^Orvane Media Player - Orvane - V' "$out" 3
wait \$pid 2>/dev/null || true
WINEPREFIX="$win/wineprefix" /usr/lib/wine/wineserver -w 2>/dev/null || true
SHOT
tests/support/with-xvfb tests/support/netns-run sh "$tmp/shot.sh"
echo "wrote $out"

# The Debian package: built with CPack, checked with dpkg-deb and lintian,
# installed with apt-get, and the installed program started once from PATH
# and from its menu entry under Xvfb. The package is removed again at the
# end, so later stages and reruns find the machine as they left it; one run
# at a time installs (a lock), however many worktrees test at once.
set -eu
root="${ORVANE_ROOT:-$PWD}"
build=$(cd "$BUILD" && pwd)
rm -f "$build"/orvane-media-player_*.deb
cmake --build "$build" --target package
deb=$(ls "$build"/orvane-media-player_*.deb)

fail() { echo "50-package: $*" >&2; exit 1; }
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = orvane-media-player ] || fail "package name $(field Package)"
# libVLC is opened at run time, so no library scan can find it: it and the
# plugins that play anything must be named.
for dep in libvlc5 vlc-plugin-base vlc-plugin-video-output libwxgtk3.2-1 libcurl4; do
    field Depends | tr ',' '\n' | grep -q "^ *$dep\b" || fail "Depends lacks $dep: $(field Depends)"
done
app=invalid.orvane.MediaPlayer
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for f in ./usr/bin/orvane-media-player ./usr/lib/orvane-media-player/orvane-media-player-gui \
         ./usr/share/applications/$app.desktop \
         ./usr/share/metainfo/$app.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/$app.svg \
         ./usr/share/man/man1/orvane-media-player.1.gz ./usr/share/doc/orvane-media-player/copyright; do
    echo "$contents" | grep -qx "$f" || fail "package lacks $f"
done
for size in 16 22 24 32 48 64 128 256 512; do
    echo "$contents" | grep -qx "./usr/share/icons/hicolor/${size}x$size/apps/$app.png" ||
        fail "package lacks the ${size}x$size icon"
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb --extract "$deb" "$tmp/root"
desktop-file-validate "$tmp/root/usr/share/applications/$app.desktop"
# The metadata in its place, with the entry it names as launchable.
appstreamcli validate-tree --no-net "$tmp/root"
for size in 16 48 256; do
    [ "$(identify -format '%wx%h' "$tmp/root/usr/share/icons/hicolor/${size}x$size/apps/$app.png")" = "${size}x$size" ] ||
        fail "the ${size}x$size icon has another size"
done
lintian --fail-on error,warning "$deb"

# The media the checks play; made by the unit stage too, kept if there.
data="$build/test-data"
"$root/tests/support/make_media.sh" "$data/media"

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
apt() {
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get -q -o DPkg::Lock::Timeout=600 -y "$@"
}
exec 9>/tmp/orvane-package.lock
flock 9
trap 'apt purge orvane-media-player >/dev/null 2>&1 || true; rm -rf "$tmp"' EXIT
apt install --reinstall "$deb"
# The desktop's list of programs for each type the entry names now holds it,
# as a file manager's "Open with" reads it.
for type in $(sed -n 's/^MimeType=//p' "/usr/share/applications/$app.desktop" | tr ';' ' '); do
    gio mime "$type" | grep -q "^[[:space:]]*$app.desktop$" || fail "$type is not offered to $app.desktop"
done
export ORVANE_TEST_DATA="$data" ORVANE_SERVER_BASE=https://127.0.0.1:9 \
    PYTHONPATH="$root/tests/support" ORVANE_EXE=/usr/bin/orvane-media-player \
    ORVANE_DESKTOP_ENTRY=/usr/share/applications/$app.desktop
for script in "$root/tests/package/test_installed.py" "$root/tests/exe/test_desktop_entry.py"; do
    "$root/tests/support/with-xvfb" "$root/tests/support/netns-run" python3 "$script"
done
apt purge orvane-media-player
trap 'rm -rf "$tmp"' EXIT
[ ! -e /usr/bin/orvane-media-player ] || fail "the package left its program behind"
echo "50-package: $(basename "$deb") built, checked, installed, started and removed"

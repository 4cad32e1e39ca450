#!/bin/sh
# Builds the static Windows (MinGW-w64, x86_64) libraries the cross-built
# program links: wxWidgets 3.2 (MSW, with libpng for its PNG images), libcurl
# (Schannel) and libsodium, from Debian's own source packages with Debian's
# patches applied; zlib comes from Debian's libz-mingw-w64-dev. Nothing is fetched from anywhere but Debian's
# package archive.
#
# The sources are fetched with `apt-get source` through a private apt
# configuration (deb-src copies of the system's own .sources entries), so the
# system's apt sources are never touched. Built trees are kept outside the
# clone, one per package version:
#   ${ORVANE_WIN_DEPS_CACHE:-/var/cache/orvane-windows-deps}/<pkg>-<version>-r<recipe>/
# where the recipe number goes up whenever a package's build below changes.
# (or $XDG_CACHE_HOME/orvane-windows-deps when /var/cache is not writable), so
# a second run builds nothing.
#
# On success the last line of standard output is the path of a CMake initial
# cache file for the cross build:
#   cmake -C "$(scripts/build-windows-deps.sh | tail -n1)" -DCMAKE_TOOLCHAIN_FILE=...
set -eu

here=$(cd "$(dirname "$0")" && pwd)
triple=x86_64-w64-mingw32
jobs=${ORVANE_WIN_DEPS_JOBS:-8}
sysroot=/usr/$triple

if [ -n "${ORVANE_WIN_DEPS_CACHE:-}" ]; then
    cache=$ORVANE_WIN_DEPS_CACHE
elif mkdir -p /var/cache/orvane-windows-deps 2>/dev/null && [ -w /var/cache/orvane-windows-deps ]; then
    cache=/var/cache/orvane-windows-deps
else
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/orvane-windows-deps
fi
mkdir -p "$cache"

log() { echo "build-windows-deps: $*" >&2; }

[ -f "$sysroot/lib/libz.a" ] || {
    log "falta $sysroot/lib/libz.a (paquete libz-mingw-w64-dev; ejecute scripts/install-deps.sh)"
    exit 1
}

# Several clones on one machine may run this at once: one build at a time.
exec 9>"$cache/.lock"
flock 9

# The version of a source package: the one the system's own binary packages
# were built from when the archive still has it, else the newest the archive
# has (a point release may have replaced it).
installed_src_version() { # <binary package>
    dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || true
}

aptdir=$cache/apt
apt_ready=""
apt_private() { # apt-get|apt-cache <arguments...>
    tool=$1
    shift
    "$tool" -q -o Dir::Etc::SourceList=/dev/null \
        -o Dir::Etc::SourceParts="$aptdir/sources.list.d" \
        -o Dir::State::Lists="$aptdir/lists" \
        -o Dir::Cache="$aptdir/cache" \
        -o Dir::Etc::Preferences=/dev/null -o Dir::Etc::PreferencesParts=/dev/null \
        -o APT::Sandbox::User=root "$@"
}
apt_prepare() {
    [ -n "$apt_ready" ] && return 0
    rm -rf "$aptdir/sources.list.d"
    mkdir -p "$aptdir/sources.list.d" "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
    found=""
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        sed 's/^Types:.*/Types: deb-src/' "$f" >"$aptdir/sources.list.d/$(basename "$f")"
        found=1
    done
    [ -n "$found" ] || { log "no hay /etc/apt/sources.list.d/*.sources que copiar"; exit 1; }
    apt_private apt-get update >&2
    apt_ready=1
}

# fetch <source package> <version> <dir>: unpacked and patched source in <dir>/src
fetch() {
    rm -rf "$3/src" "$3/dl"
    mkdir -p "$3/dl"
    apt_prepare
    (cd "$3/dl" && apt_private apt-get source "$1=$2" >&2) || return 1
    tree=$(find "$3/dl" -mindepth 1 -maxdepth 1 -type d | head -n1)
    [ -n "$tree" ] || { log "apt-get source $1=$2 no dejó ningún árbol"; return 1; }
    mv "$tree" "$3/src" && rm -rf "$3/dl"
}

# The build of one package; $dir/prefix holds the result once $dir/done exists.
build_wx() {
    cd "$dir/src"
    mkdir -p build-msw && cd build-msw
    ../configure --host=$triple --prefix="$dir/prefix" \
        --disable-shared --with-msw --enable-unicode \
        --with-zlib=sys --with-libpng=sys --without-libjpeg --without-libtiff \
        --without-liblzma --without-expat --disable-svg \
        --without-opengl --without-libnotify --disable-webview --disable-mediactrl \
        --disable-stc --disable-richtext --disable-xrc --disable-html --disable-aui \
        --disable-propgrid --disable-ribbon --disable-sound \
        --disable-tests \
        CPPFLAGS="-I$pngdir/prefix/include -I$sysroot/include" \
        LDFLAGS="-L$pngdir/prefix/lib -L$sysroot/lib" >&2 || {
        configure_failed=$?; tail -n 40 config.log >&2; return $configure_failed; }
    make -j"$jobs" >&2
    make install >&2
}

build_curl() {
    cd "$dir/src"
    ./configure --host=$triple --prefix="$dir/prefix" \
        --disable-shared --enable-static --with-schannel \
        --with-zlib="$sysroot" --without-brotli --without-zstd --without-libidn2 \
        --without-nghttp2 --without-libssh2 --without-librtmp --without-libpsl \
        --disable-ldap --disable-ldaps --disable-manual >&2
    make -j"$jobs" -C lib >&2
    make -C lib install >&2
    make -C include install >&2
    make install-pkgconfigDATA install-binSCRIPTS >&2
}

build_png() {
    cd "$dir/src"
    ./configure --host=$triple --prefix="$dir/prefix" \
        --disable-shared --enable-static \
        CPPFLAGS="-I$sysroot/include" LDFLAGS="-L$sysroot/lib" >&2
    make -j"$jobs" >&2
    make install >&2
}

build_sodium() {
    cd "$dir/src"
    # Debian regenerates the build system (dh-autoreconf); so do we.
    [ -x configure ] || autoreconf -fi >&2
    ./configure --host=$triple --prefix="$dir/prefix" \
        --disable-shared --enable-static --disable-ssp >&2
    make -j"$jobs" >&2
    make install >&2
}

# The archive's versions of a source package, best first: the preferred one
# (when the archive has it), then newest to oldest.
archive_src_versions() { # <source package> <preferred version>
    versions=$(apt_private apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u || true)
    [ -n "$versions" ] || { log "el archivo no tiene fuentes de $1"; exit 1; }
    for v in $versions; do [ "$v" = "$2" ] && echo "$v"; done
    # Newest first: insertion sort with dpkg's ordering (a handful of lines).
    sorted=""
    for v in $versions; do
        [ "$v" = "$2" ] && continue
        out="" placed=""
        for w in $sorted; do
            if [ -z "$placed" ] && dpkg --compare-versions "$v" gt "$w"; then out="$out $v"; placed=1; fi
            out="$out $w"
        done
        [ -z "$placed" ] && out="$out $v"
        sorted=$out
    done
    for v in $sorted; do echo "$v"; done
}

# ensure <source package> <binary package on this system> <build function> <recipe>
# Sets $dir to the cache folder of the built package. A build made before
# is used without asking the archive: the installed version's, else the
# one this script chose last time (recorded in <pkg>-r<recipe>.version).
ensure() {
    installed=$(installed_src_version "$2")
    [ -n "$installed" ] || { log "no está instalado $2, que da la versión de $1"; exit 1; }
    record=$cache/$1-r$4.version
    for ver in "$installed" "$(cat "$record" 2>/dev/null || true)"; do
        [ -n "$ver" ] || continue
        dir=$cache/$1-$ver-r$4
        if [ -f "$dir/done" ]; then
            log "$1 $ver ya construido en $dir"
            return 0
        fi
    done
    apt_prepare
    # A mirror may list a version whose files it does not hold: the next
    # one is taken then.
    start=$(date +%s)
    fetched=""
    for ver in $(archive_src_versions "$1" "$installed"); do
        dir=$cache/$1-$ver-r$4
        rm -rf "$dir/prefix" "$dir/src"
        mkdir -p "$dir"
        if fetch "$1" "$ver" "$dir"; then
            fetched=1
            break
        fi
        log "no se pudo descargar $1 $ver"
        rm -rf "$dir"
    done
    [ -n "$fetched" ] || { log "no se pudo descargar ninguna versión de $1"; exit 1; }
    log "construyendo $1 $ver en $dir"
    (set -e; $3)
    rm -rf "$dir/src"
    touch "$dir/done"
    echo "$ver" >"$record"
    log "$1 $ver construido en $(($(date +%s) - start)) s"
}

# The libraries wxWidgets is built with come first; its recipe number names
# theirs too, so a new libpng builds a new wxWidgets.
ensure libpng1.6 libpng-dev build_png 1
pngdir=$dir
ensure wxwidgets3.2 libwxgtk3.2-dev build_wx "2-$(basename "$pngdir")"
wxdir=$dir
ensure curl libcurl4-openssl-dev build_curl 1
curldir=$dir
ensure libsodium libsodium-dev build_sodium 1
sodiumdir=$dir

wxconfig=$(find "$wxdir/prefix/bin" -name 'wx-config' | head -n1)
[ -n "$wxconfig" ] || { log "no se encuentra wx-config en $wxdir/prefix"; exit 1; }

init=$cache/windows-deps-$(basename "$wxdir")-$(basename "$curldir")-$(basename "$sodiumdir").cmake
cat >"$init.tmp" <<EOF
# Written by scripts/build-windows-deps.sh: the static MinGW-w64 libraries.
set(wxWidgets_CONFIG_EXECUTABLE "$wxconfig" CACHE FILEPATH "" FORCE)
set(wxWidgets_CONFIG_OPTIONS "--static=yes" CACHE STRING "" FORCE)
set(CURL_INCLUDE_DIR "$curldir/prefix/include" CACHE PATH "" FORCE)
set(CURL_LIBRARY "$curldir/prefix/lib/libcurl.a" CACHE FILEPATH "" FORCE)
set(ORVANE_WIN_DEPS_PREFIXES "$wxdir/prefix;$pngdir/prefix;$curldir/prefix;$sodiumdir/prefix" CACHE STRING "" FORCE)
EOF
mv "$init.tmp" "$init"
echo "$init"

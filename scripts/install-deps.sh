#!/bin/sh
# Installs every Debian package listed in scripts/debian-packages.txt, or in
# the list file given as the argument (the benchmarks' own list).
# Idempotent: packages already present are skipped without touching apt.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
file=${1:-$here/debian-packages.txt}
list=$(grep -v '^#' "$file" | grep -v '^[[:space:]]*$')
missing=""
for p in $list; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
echo "Instalando:$missing"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing

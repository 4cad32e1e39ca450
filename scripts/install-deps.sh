#!/bin/sh
# Installs every Debian package listed in scripts/debian-packages.txt.
# Idempotent: packages already present are skipped without touching apt.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
list=$(grep -v '^#' "$here/debian-packages.txt" | grep -v '^[[:space:]]*$')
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

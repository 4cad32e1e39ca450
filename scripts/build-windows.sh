#!/bin/sh
# Cross-builds the Windows program (and everything else the cross build
# holds: its tests) in the build folder given, default build-win:
#   scripts/build-windows.sh [build-folder] [cmake --build arguments...]
# The static libraries come from scripts/build-windows-deps.sh (cached).
# ORVANE_WERROR=ON (the test suite's) makes a compiler warning fail the
# build; unset, the folder keeps what it was configured with.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
win=${1:-build-win}
[ $# -gt 0 ] && shift
init=$("$here/build-windows-deps.sh" | tail -n1)
cmake -S "$here/.." -B "$win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/../cmake/mingw-w64.cmake" \
    -C "$init" ${ORVANE_WERROR:+-DORVANE_WERROR="$ORVANE_WERROR"}
cmake --build "$win" "$@"

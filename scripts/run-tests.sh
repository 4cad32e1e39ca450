#!/bin/sh
# The whole test suite: installs what is missing, builds, then runs every
# stage in scripts/test.d in name order. Stops at the first failing stage.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export ORVANE_ROOT="$PWD"
export BUILD="${BUILD:-build}"
cmake -S . -B "$BUILD" -G Ninja
cmake --build "$BUILD"
for stage in scripts/test.d/*.sh; do
    echo "==> $stage"
    sh "$stage"
done
echo "==> all test stages passed"

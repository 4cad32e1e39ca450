#!/bin/sh
# Runs every benchmark under a private display and network namespace. A
# benchmark that fails is named and the rest still run; the status is then 1.
# Usage: scripts/run-bench.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/install-deps.sh bench/debian-packages.txt
export ORVANE_SERVER_BASE=https://127.0.0.1:9
failed=""
for b in "$build"/bench/*; do
    [ -x "$b" ] && [ -f "$b" ] || continue
    echo "==> $(basename "$b")"
    tests/support/with-xvfb tests/support/netns-run "$b" || failed="$failed $(basename "$b")"
done
for s in bench/*.sh bench/*.py; do
    [ -f "$s" ] || continue
    echo "==> $s"
    # Room for a 1080p picture at its own size beside the window manager.
    BUILD="$build" XVFB_SCREEN=2560x1440x24 tests/support/with-xvfb tests/support/netns-run \
        sh -c 'case "$0" in *.py) exec python3 "$0";; *) exec sh "$0";; esac' "$s" || failed="$failed $s"
done
if [ -n "$failed" ]; then
    echo "benchmarks that failed:$failed" >&2
    exit 1
fi

#!/bin/sh
# Runs the test stages named, one after the other, printing each one's time;
# stops at the first that fails. Called by scripts/run-tests.sh.
set -eu
for stage in "$@"; do
    echo "==> $stage"
    start=$(date +%s)
    if ! sh "$stage"; then
        echo "==> $stage FAILED after $(($(date +%s) - start)) s"
        exit 1
    fi
    echo "==> $stage passed in $(($(date +%s) - start)) s"
done

#!/bin/sh
# The whole test suite: installs what is missing, builds, then runs every
# stage in scripts/test.d. Stops at the first failing stage.
#
# Stage 10 (the Linux build's own tests) runs first and alone. Then the
# Windows stages (2x: the cross build under Wine, which mostly waits on Wine
# on one core) run one after the other beside the remaining Linux stages
# (compilers, fuzzers and sanitizers), each in build folders of its own; the
# Windows side's output is kept in $BUILD/test-logs/windows.log and shown
# when it ends. The last stage (50, the package installed on this machine)
# runs once all others have passed. ORVANE_SERIAL_STAGES=1 runs every stage
# one after the other in name order instead. Each step's time is printed.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export ORVANE_ROOT="$PWD"
export BUILD="${BUILD:-build}"
# Every build of the suite fails on a compiler warning (the stages' own
# builds too: they read ORVANE_WERROR).
export ORVANE_WERROR=ON
suite_start=$(date +%s)
cmake -S . -B "$BUILD" -G Ninja -DORVANE_WERROR=ON
cmake --build "$BUILD"
echo "==> build took $(($(date +%s) - suite_start)) s"

if [ "${ORVANE_SERIAL_STAGES:-0}" = 1 ]; then
    scripts/run-stages.sh scripts/test.d/*.sh
else
    stages=$(ls scripts/test.d/*.sh)
    first=$(echo "$stages" | grep '/10-')
    last=$(echo "$stages" | grep '/50-')
    windows=$(echo "$stages" | grep '/2[0-9]-')
    linux=$(echo "$stages" | grep -v -e '/10-' -e '/2[0-9]-' -e '/50-')

    scripts/run-stages.sh $first
    logs="$BUILD/test-logs"
    mkdir -p "$logs"
    # In a process group of its own, so that it ends with everything it
    # started when the other side fails.
    setsid scripts/run-stages.sh $windows >"$logs/windows.log" 2>&1 &
    windows_pid=$!
    trap 'kill -TERM -- "-$windows_pid" 2>/dev/null || true' EXIT INT TERM
    scripts/run-stages.sh $linux
    echo "==> waiting for the Windows stages"
    windows_status=0
    wait "$windows_pid" || windows_status=$?
    trap - EXIT INT TERM
    cat "$logs/windows.log"
    [ "$windows_status" -eq 0 ] || exit 1
    scripts/run-stages.sh $last
fi
echo "==> all test stages passed in $(($(date +%s) - suite_start)) s"

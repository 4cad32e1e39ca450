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
# one after the other in the lists' order instead. Each step's time is
# printed.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export ORVANE_ROOT="$PWD"
export BUILD="${BUILD:-build}"
# Every build of the suite fails on a compiler warning (the stages' own
# builds too: they read ORVANE_WERROR).
export ORVANE_WERROR=ON
suite_start=$(date +%s)
logs="$BUILD/test-logs"
mkdir -p "$logs"
# The Windows libraries (a cold build is half an hour of CPU) start at once,
# at the lowest priority: they take the time the Linux build and the first
# stage leave idle (that stage mostly waits on windows and timers), and
# take it from nobody. The Windows stage's own call waits for this one
# (the script builds one at a time) and finds everything built; when this
# one fails, that call builds again and shows why. In a process group of
# its own, so that it ends with the suite; a new session is also a new
# scheduling group of the kernel's, whose own priority is lowered too
# (else the group would share the processors evenly with the suite's).
setsid sh -c 'echo 19 >/proc/self/autogroup 2>/dev/null || true
    exec nice -n 19 scripts/build-windows-deps.sh' >"$logs/windows-deps.log" 2>&1 &
deps_pid=$!
trap 'kill -TERM -- "-$deps_pid" 2>/dev/null || true' EXIT INT TERM
cmake -S . -B "$BUILD" -G Ninja -DORVANE_WERROR=ON
cmake --build "$BUILD"
echo "==> build took $(($(date +%s) - suite_start)) s"

# The stages and where each runs, named here so that the order is this
# list's and not the file names': first alone, then the Windows side beside
# the Linux side, then last. A stage file that no list names fails the run.
d=scripts/test.d
first="$d/10-unit-and-gui.sh"
windows="$d/20-windows.sh $d/25-windows-installer.sh"
linux="$d/30-fuzz.sh $d/40-sanitize.sh $d/45-thread-sanitize.sh"
last="$d/50-package.sh"
for stage in "$d"/*.sh; do
    case " $first $windows $linux $last " in
        *" $stage "*) ;;
        *) echo "==> $stage is in no list of scripts/run-tests.sh" >&2; exit 1 ;;
    esac
done

if [ "${ORVANE_SERIAL_STAGES:-0}" = 1 ]; then
    scripts/run-stages.sh $first $windows $linux $last
else
    scripts/run-stages.sh $first
    # In a process group of its own, so that it ends with everything it
    # started when the other side fails.
    setsid scripts/run-stages.sh $windows >"$logs/windows.log" 2>&1 &
    windows_pid=$!
    trap 'kill -TERM -- "-$windows_pid" "-$deps_pid" 2>/dev/null || true' EXIT INT TERM
    scripts/run-stages.sh $linux
    echo "==> waiting for the Windows stages"
    windows_status=0
    wait "$windows_pid" || windows_status=$?
    trap 'kill -TERM -- "-$deps_pid" 2>/dev/null || true' EXIT INT TERM
    cat "$logs/windows.log"
    [ "$windows_status" -eq 0 ] || exit 1
    scripts/run-stages.sh $last
fi
echo "==> all test stages passed in $(($(date +%s) - suite_start)) s"

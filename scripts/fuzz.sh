#!/bin/sh
# Builds the libFuzzer targets of fuzz/ (clang, ASan + UBSan) in their own
# build folder and runs each one, starting from its committed seed corpus.
#
#   scripts/fuzz.sh              about 30 s per target (the test suite's run)
#   scripts/fuzz.sh long         10 min per target (make fuzz-long)
#   scripts/fuzz.sh long fuzz_m3u fuzz_notice    only these targets
#
# FUZZ_SECONDS overrides the time per target, FUZZ_JOBS how many targets run
# at once (2), FUZZ_BUILD the build folder (build-fuzz); ORVANE_WERROR=ON
# (the test suite's) makes a compiler warning fail the build (unset, the
# folder keeps what it was configured with). Inputs found along
# the way are kept in $FUZZ_BUILD/corpus/<target>, so later runs go on from
# them; a failing input is saved in $FUZZ_BUILD/artifacts/ and the script
# ends with status 1.
set -eu
cd "$(dirname "$0")/.."

mode=ci
case "${1:-}" in
    long) mode=long; shift ;;
    ci) shift ;;
esac
if [ "$mode" = long ]; then seconds=${FUZZ_SECONDS:-600}; else seconds=${FUZZ_SECONDS:-30}; fi
jobs=${FUZZ_JOBS:-2}
out=${FUZZ_BUILD:-build-fuzz}

CC=clang CXX=clang++ cmake -S fuzz -B "$out" -G Ninja ${ORVANE_WERROR:+-DORVANE_WERROR="$ORVANE_WERROR"} >/dev/null
cmake --build "$out"

if [ $# -gt 0 ]; then
    targets="$*"
else
    # fuzz_windows_* run in the Windows build under Wine (stage 20).
    targets=$(cd fuzz && ls fuzz_*.cpp | grep -v '^fuzz_windows_' | sed 's/\.cpp$//')
fi
mkdir -p "$out/artifacts" "$out/logs"

run_one() {
    t=$1
    mkdir -p "$out/corpus/$t"
    dict=""
    [ -f "fuzz/$t.dict" ] && dict="-dict=fuzz/$t.dict"
    # Leaks count as failures too; the fuzzers run on the core library only,
    # so nothing needs suppressing.
    if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$out/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$out/artifacts/$t-" $dict \
        "$out/corpus/$t" "fuzz/corpus/$t" >"$out/logs/$t.log" 2>&1; then
        status=ok
    else
        status=FAILED
    fi
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/logs/$t.log")
    units=$(ls "$out/corpus/$t" | wc -l)
    printf '%-22s %-7s %12s executions  %6s corpus inputs\n' "$t" "$status" "${execs:-?}" "$units"
    if [ "$status" != ok ]; then
        tail -n 40 "$out/logs/$t.log"
        return 1
    fi
}

failed=0
running=0
pids=""
for t in $targets; do
    run_one "$t" &
    pids="$pids $!"
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        for p in $pids; do wait "$p" || failed=1; done
        pids=""
        running=0
    fi
done
for p in $pids; do wait "$p" || failed=1; done

if [ "$failed" -ne 0 ]; then
    echo "fuzzing found failures: inputs in $out/artifacts/, logs in $out/logs/" >&2
    exit 1
fi

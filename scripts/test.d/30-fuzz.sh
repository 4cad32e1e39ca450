# Every parser of outside input under libFuzzer with ASan and UBSan, about
# 30 seconds per target (scripts/fuzz.sh long runs them for longer). Five
# targets run at once: each fuzzer is one process on one core, so the time
# per target, and so what each one explores, stays what it was.
set -eu
ORVANE_WERROR="${ORVANE_WERROR:-ON}" FUZZ_JOBS="${FUZZ_JOBS:-5}" scripts/fuzz.sh ci

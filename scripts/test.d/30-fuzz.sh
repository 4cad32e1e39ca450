# Every parser of outside input under libFuzzer with ASan and UBSan, about
# 30 seconds per target (scripts/fuzz.sh long runs them for longer).
set -eu
scripts/fuzz.sh ci

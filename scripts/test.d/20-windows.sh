# The Windows program cross-built with MinGW-w64 (static libraries from
# Debian's sources, cached by scripts/build-windows-deps.sh) and tested under
# Wine: the core rules, the platform layer and the real executable on the
# test display, in a Wine prefix that belongs to the cross build.
set -eu
win="${WIN_BUILD:-${BUILD:-build}-win}"
ORVANE_WERROR="${ORVANE_WERROR:-ON}" scripts/build-windows.sh "$win"
# One at a time: the tests share the build's Wine prefix.
# The installer's own tests are stage 25's.
ctest --test-dir "$win" -LE installer --output-on-failure --timeout 600

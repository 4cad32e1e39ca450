# The Windows installer: built in the cross build of stage 20 and run under
# Wine on a test display (install, update over a running program, uninstall).
set -eu
win="${WIN_BUILD:-${BUILD:-build}-win}"
ORVANE_WERROR="${ORVANE_WERROR:-ON}" scripts/build-windows.sh "$win"
ctest --test-dir "$win" -L installer --output-on-failure --timeout 900

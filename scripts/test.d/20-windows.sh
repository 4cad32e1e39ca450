# The core rules and the Windows platform layer, cross-built with MinGW-w64
# and run under Wine, in a Wine prefix that belongs to the cross build.
set -eu
win="${WIN_BUILD:-${BUILD:-build}-win}"
cmake -S . -B "$win" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DORVANE_GUI=OFF -DORVANE_SERVICES=OFF
cmake --build "$win"
# One at a time: the first program run makes the Wine prefix.
ctest --test-dir "$win" -R '^orvane_' --output-on-failure --timeout 600

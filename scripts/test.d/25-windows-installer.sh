# The Windows installer: built in the cross build of stage 20 and run under
# Wine on a test display (install, update over a running program, uninstall).
set -eu
win="${WIN_BUILD:-${BUILD:-build}-win}"
if [ ! -f "$win/CMakeCache.txt" ]; then
    cmake -S . -B "$win" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
fi
cmake --build "$win"
ctest --test-dir "$win" -L installer --output-on-failure --timeout 900

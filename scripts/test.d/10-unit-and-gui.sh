# Unit, service, GUI and executable tests of the Linux build (each window
# test starts its own Xvfb).
set -eu
ctest --test-dir "$BUILD" -j"$(nproc)" --output-on-failure --timeout 300

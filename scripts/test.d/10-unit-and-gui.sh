# Unit, service, GUI and executable tests of the Linux build, under Xvfb.
set -eu
tests/support/with-xvfb ctest --test-dir "$BUILD" -j3 --output-on-failure --timeout 300

# The unit, service, GUI and executable tests once more, built with
# AddressSanitizer and UndefinedBehaviorSanitizer in a build folder of their
# own. Any report fails the stage: every instrumented process writes its
# reports to a file of its own, and the stage fails if any such file appears,
# even from a process whose exit status a test does not look at.
set -eu
out=${ASAN_BUILD:-build-asan}
cmake -S . -B "$out" -G Ninja -DORVANE_SANITIZE=ON -DORVANE_WERROR="${ORVANE_WERROR:-ON}" >/dev/null
cmake --build "$out"
keep_loaded="$PWD/$out/keep_libraries_loaded.so"
cc -shared -fPIC -O2 -o "$keep_loaded" scripts/sanitize/keep_libraries_loaded.c

reports="$PWD/$out/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
# The preloaded library (see its source) comes before the ASan runtime, which
# is harmless as it defines nothing that ASan intercepts.
# intercept_tls_get_addr=0: GCC 12's runtime takes a dynamic TLS block whose
# start lies 16 bytes into a page for one with a glibc 2.19 header, reads the
# two words before it as the block's bounds, and the leak check's tracer then
# scans from a wild address and dies ("Tracer caught signal 11") with no leak
# found. Where a block lands depends on the heap's layout, which moves with
# the environment, so one test failed now and then in one checkout folder
# and never in another. Without the interceptor those blocks are not
# scanned as roots, which can only add reports, never hide a leak.
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:strict_string_checks=1:check_initialization_order=1:verify_asan_link_order=0:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitize/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"
# GTK's accessibility bridge looks for a session bus that the test display
# does not have, and leaks what it set up when it gives up.
export NO_AT_BRIDGE=1

# Two tests stay out: the accessibility test needs the bridge that is
# switched off above, and the every-dialog scan's GTK file choosers leave a
# buffer of GLib's at exit whose stack (Debian's GLib has no frame
# pointers) cannot be told from any other GLib allocation, so no
# suppression could name it alone. Both run in the ordinary build.
status=0
LD_PRELOAD="$keep_loaded" tests/support/with-xvfb \
    ctest --test-dir "$out" -j"${ASAN_JOBS:-4}" --output-on-failure --timeout 600 \
        -E '^(exe_test_accessibility\.|gui_every_dialog_test$)' || status=$?
if [ -n "$(ls -A "$reports")" ]; then
    for f in "$reports"/*; do
        echo "==> $f"
        cat "$f"
    done
    echo "sanitizer reports found (above)" >&2
    exit 1
fi
exit "$status"

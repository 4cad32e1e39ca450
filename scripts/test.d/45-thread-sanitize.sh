# The tests that start threads of the program's own (every background job,
# the instance listener, the diagnostic writer, posting to the window) and
# the window tests that drive hand-offs, posted results and the engine's
# events, built with ThreadSanitizer in a build folder of their own. (The
# window tests that wait out short fetch deadlines are left to the other
# stages: under the sanitizer's slowdown those deadlines pass first.) Any report fails the
# stage: every instrumented process writes its reports to a file of its own,
# and the stage fails if any such file appears.
set -eu
out=${TSAN_BUILD:-build-tsan}
gui_tests="gui_post_to_window_test gui_instance_test gui_main_window_test gui_vlc_engine_test"
cmake -S . -B "$out" -G Ninja -DORVANE_SANITIZE_THREAD=ON -DORVANE_WERROR="${ORVANE_WERROR:-ON}" >/dev/null
# Only what the tests below run: the services' tests, those windows and the
# program they name.
cmake --build "$out" --target orvane_services_tests orvane-media-player $gui_tests
keep_loaded="$PWD/$out/keep_libraries_loaded.so"
cc -shared -fPIC -O2 -o "$keep_loaded" scripts/sanitize/keep_libraries_loaded.c

reports="$PWD/$out/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export TSAN_OPTIONS="log_path=$reports/tsan:second_deadlock_stack=1:suppressions=$PWD/scripts/sanitize/tsan.supp:print_suppressions=0"
export NO_AT_BRIDGE=1

pattern="^($(echo $gui_tests | tr ' ' '|'))\$"
status=0
LD_PRELOAD="$keep_loaded" tests/support/with-xvfb \
    ctest --test-dir "$out" -L services -j"${TSAN_JOBS:-4}" --output-on-failure --timeout 600 || status=$?
LD_PRELOAD="$keep_loaded" tests/support/with-xvfb \
    ctest --test-dir "$out" -R "$pattern" -j"${TSAN_JOBS:-4}" --output-on-failure --timeout 600 || status=$?
if [ -n "$(ls -A "$reports")" ]; then
    for f in "$reports"/*; do
        echo "==> $f"
        cat "$f"
    done
    echo "sanitizer reports found (above)" >&2
    exit 1
fi
exit "$status"

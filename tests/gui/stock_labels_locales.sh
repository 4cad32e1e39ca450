#!/bin/sh
# Runs the label check (stock_labels_check.cpp) under LANG=C and under
# es_ES.UTF-8, a locale made for the run with localedef, and compares the
# pictures of the buttons and the search hint pixel by pixel: a label that
# follows the user's language differs between the two.
# Usage: stock_labels_locales.sh CHECK_PROGRAM [FOLDER_TO_KEEP_PICTURES]
set -eu
check=$1
keep=${2:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/locale"
localedef -i es_ES -f UTF-8 "$tmp/locale/es_ES.UTF-8" >/dev/null 2>&1 || {
    echo "localedef could not make es_ES.UTF-8" >&2
    exit 1
}
# Each case in a process of its own: windows of one case never linger on
# the screen of the next.
cases=$("$check" --gtest_list_tests | awk '/^[^ ]/ {suite=$1} /^  / {print suite $1}')
for lang in C es_ES.UTF-8; do
    mkdir -p "$tmp/shots/$lang"
    for case in $cases; do
        LOCPATH="$tmp/locale" LANG=$lang LC_ALL=$lang ORVANE_SHOT_DIR="$tmp/shots/$lang" \
            "$check" --gtest_filter="$case"
    done
done
[ -z "$keep" ] || cp -r "$tmp/shots/." "$keep/"
fail=0
count=0
for shot in "$tmp/shots/C"/*.png; do
    name=$(basename "$shot")
    case "$name" in *_whole.png) continue ;; esac
    count=$((count + 1))
    other="$tmp/shots/es_ES.UTF-8/$name"
    differing=$(compare -metric AE "$shot" "$other" null: 2>&1 || true)
    if [ "$differing" != 0 ]; then
        echo "$name: $differing pixels differ between C and es_ES.UTF-8" >&2
        fail=1
    fi
done
[ "$count" -gt 0 ] || { echo "no pictures were taken" >&2; exit 1; }
exit $fail

#!/bin/sh
# Runs the label check (stock_labels_check.cpp) under LANG=C, under
# es_ES.UTF-8 and under en_US.UTF-8 with an English LANGUAGE (locales made
# for the run with localedef), and compares the pictures of the buttons, the
# search hint and the choosers' places pixel by pixel: a label that follows
# the user's language differs between them.
# Usage: stock_labels_locales.sh CHECK_PROGRAM [FOLDER_TO_KEEP_PICTURES]
set -eu
check=$1
keep=${2:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/locale"
for made in es_ES en_US; do
    localedef -i $made -f UTF-8 "$tmp/locale/$made.UTF-8" >/dev/null 2>&1 || {
        echo "localedef could not make $made.UTF-8" >&2
        exit 1
    }
done
# Each case in a process of its own: windows of one case never linger on
# the screen of the next.
cases=$("$check" --gtest_list_tests | awk '/^[^ ]/ {suite=$1} /^  / {print suite $1}')
for lang in C es_ES.UTF-8 en_US.UTF-8; do
    mkdir -p "$tmp/shots/$lang"
    case $lang in en_*) language=en_US:en ;; *) language= ;; esac
    for case in $cases; do
        LOCPATH="$tmp/locale" LANG=$lang LC_ALL=$lang LANGUAGE=$language ORVANE_SHOT_DIR="$tmp/shots/$lang" \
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
    for lang in es_ES.UTF-8 en_US.UTF-8; do
        other="$tmp/shots/$lang/$name"
        differing=$(compare -metric AE "$shot" "$other" null: 2>&1 || true)
        if [ "$differing" != 0 ]; then
            echo "$name: $differing pixels differ between C and $lang" >&2
            fail=1
        fi
    done
done
[ "$count" -gt 0 ] || { echo "no pictures were taken" >&2; exit 1; }
exit $fail

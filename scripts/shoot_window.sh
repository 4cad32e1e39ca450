# Sourced by the screenshot scripts, on the display where the shot is taken.
# shoot_window PID TITLE_PATTERN OUT SETTLE_SECONDS waits up to 60 s for a
# window whose title matches the pattern, gives it SETTLE_SECONDS to draw,
# writes it to OUT and ends PID (the program shown).
shoot_window() {
    shot_pid=$1
    shot_pattern=$2
    shot_out=$3
    shot_settle=$4
    shot_wid=""
    for _ in $(seq 300); do
        shot_wid=$(xdotool search --name "$shot_pattern" 2>/dev/null | head -1 || true)
        [ -n "$shot_wid" ] && break
        sleep 0.2
    done
    if [ -z "$shot_wid" ]; then
        echo "no window" >&2
        kill "$shot_pid"
        exit 1
    fi
    sleep "$shot_settle"
    import -window "$shot_wid" "$shot_out"
    kill "$shot_pid"
}

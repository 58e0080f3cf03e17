#!/bin/sh
# A private PulseAudio server whose only input is a null source (silence), so
# the recorder's capture path can be tested on machines without a sound card
# or desktop session. It lives in its own temporary folder and never touches
# a sound server the user may already run.
#
#   eval "$(scripts/pulse-null-source.sh start)"  # exports PULSE_SERVER and TELVARO_PULSE_DIR
#   scripts/pulse-null-source.sh stop             # stops the server named by TELVARO_PULSE_DIR
#   scripts/pulse-null-source.sh run CMD ARGS...  # CMD with a server: the one PULSE_SERVER
#                                                 # already names, else a private one for CMD only
#
# Works as root (no --system needed: the server gets its own runtime folder).

set -u

die() { echo "pulse-null-source: $*" >&2; exit 1; }

server_answers() {
    # $1: server address
    PULSE_SERVER="$1" pactl info >/dev/null 2>&1
}

start() {
    command -v pulseaudio >/dev/null 2>&1 || die "pulseaudio is not installed"
    command -v pactl >/dev/null 2>&1 || die "pactl is not installed (pulseaudio-utils)"

    dir=$(mktemp -d "${TMPDIR:-/tmp}/telvaro-pulse.XXXXXX") || die "cannot make a temporary folder"
    mkdir -m 700 "$dir/run" "$dir/config" || die "cannot prepare $dir"
    socket="$dir/native"

    # -n: none of the system's default modules (no hardware probing, no D-Bus).
    # Anonymous access on a socket inside a 0700 folder: no cookie to manage.
    HOME="$dir" XDG_RUNTIME_DIR="$dir/run" XDG_CONFIG_HOME="$dir/config" \
        pulseaudio --daemonize=yes -n --exit-idle-time=-1 --disallow-exit \
        --use-pid-file=yes --log-target="file:$dir/pulseaudio.log" \
        --load="module-native-protocol-unix socket=$socket auth-anonymous=1" \
        --load="module-null-source source_name=telvaro_null" \
        || { cat "$dir/pulseaudio.log" >&2 2>/dev/null; rm -rf "$dir"; die "pulseaudio did not start"; }

    tries=0
    until server_answers "unix:$socket"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 50 ]; then
            cat "$dir/pulseaudio.log" >&2 2>/dev/null
            stop_dir "$dir"
            die "pulseaudio does not answer on $socket"
        fi
        sleep 0.1
    done

    echo "export PULSE_SERVER='unix:$socket'"
    echo "export TELVARO_PULSE_DIR='$dir'"
}

alive() {
    # A zombie counts as gone: its parent (often init in containers) reaps it late.
    state=$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "/proc/$1/status" 2>/dev/null)
    [ -n "$state" ] && [ "$state" != Z ]
}

stop_dir() {
    dir="$1"
    pidfile="$dir/run/pulse/pid"
    if [ -f "$pidfile" ]; then
        pid=$(cat "$pidfile")
        # Only our own server: the pid file lies in our folder, and the process must be pulseaudio.
        if [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "pulseaudio" ]; then
            kill "$pid" 2>/dev/null
            tries=0
            while alive "$pid" && [ "$tries" -lt 30 ]; do
                tries=$((tries + 1))
                sleep 0.1
            done
        fi
    fi
    case "$dir" in
        */telvaro-pulse.*) rm -rf "$dir" ;;
    esac
}

stop() {
    dir="${1:-${TELVARO_PULSE_DIR:-}}"
    [ -n "$dir" ] || die "no server to stop: TELVARO_PULSE_DIR is not set"
    [ -d "$dir" ] || return 0
    stop_dir "$dir"
}

run() {
    [ "$#" -gt 0 ] || die "run: no command given"
    if [ -n "${PULSE_SERVER:-}" ] && server_answers "$PULSE_SERVER"; then
        exec "$@"
    fi
    if ! command -v pulseaudio >/dev/null 2>&1; then
        echo "pulse-null-source: pulseaudio is not installed; running without a sound server" >&2
        exec "$@"
    fi
    env_lines=$(start) || exit 1
    eval "$env_lines"
    "$@"
    rc=$?
    stop "$TELVARO_PULSE_DIR"
    exit "$rc"
}

command="${1:-}"
[ "$#" -gt 0 ] && shift
case "$command" in
    start) start ;;
    stop) stop "$@" ;;
    run) run "$@" ;;
    *) echo "usage: $0 start | stop [DIR] | run CMD [ARGS...]" >&2; exit 2 ;;
esac

#!/usr/bin/env bash
# Runs a test program inside a headless Wayland compositor of its own (weston's headless
# backend), on Qt's Wayland platform. Exits 77, which ctest counts as skipped, when weston is
# not installed.
#
#   under_weston.sh PROGRAM [ARGUMENTS...]
set -euo pipefail

if ! command -v weston >/dev/null; then
    echo "SKIP: weston is not installed"
    exit 77
fi

runtime=$(mktemp -d)
chmod 700 "$runtime"
socket=nuv-test-$$
weston_pid=
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
    fi
    rm -rf "$runtime"
}
trap cleanup EXIT

# No configuration of the user's; the screen is never blanked.
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket="$socket" \
    --idle-time=0 --no-config --log="$runtime/weston.log" &
weston_pid=$!
for _ in $(seq 200); do
    [ -S "$runtime/$socket" ] && break
    if ! kill -0 "$weston_pid" 2>/dev/null; then
        cat "$runtime/weston.log" >&2
        echo "weston ended at start" >&2
        exit 1
    fi
    sleep 0.05
done
if [ ! -S "$runtime/$socket" ]; then
    echo "weston made no socket in 10 s" >&2
    exit 1
fi

status=0
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland "$@" || status=$?
exit "$status"

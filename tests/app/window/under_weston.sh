#!/usr/bin/env bash
# Runs a test program inside a headless Wayland compositor of its own (weston's headless
# backend), on Qt's Wayland platform with shared-memory buffers only. Exits 77, which ctest
# counts as skipped, when weston is not installed.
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

# A Widgets window paints into shared-memory buffers whatever the machine has. Without the
# variable Qt's Wayland client also loads the EGL client buffer integration, and with it the
# machine's GL driver (Mesa's swrast or a GPU's), only to decide on the title bar; that driver
# leaves a one-time allocation to LeakSanitizer when it is unloaded at exit, in a library gone
# by then, which no suppression can name. No integration: the same window, the same buffers
# on every machine, and no GL driver in the process (Qt then draws no title bar of its own).
status=0
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland \
    QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none "$@" || status=$?
exit "$status"

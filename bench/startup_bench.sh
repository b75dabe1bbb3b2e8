#!/usr/bin/env bash
# Times start-up to the first shown window: nuv_ini against a bare Qt Widgets window with one
# label, started alternately, each run from exec to the first frame painted. Prints the
# median of each and their ratio.
#
#   bench/startup_bench.sh [BUILD-DIR [RUNS]]     (defaults: build, 21)
#
# Runs on the X11 platform under its own Xvfb, as on a desktop, unless QT_QPA_PLATFORM names
# another platform (e.g. offscreen). Builds the two programs and the probe
# (first_frame_probe.cpp) in BUILD-DIR first.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-21}

if [ -z "${QT_QPA_PLATFORM:-}" ]; then
    exec env QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

cmake --build "$build" --parallel 2 --target nuv_ini bare_window first_frame_probe >/dev/null
probe=$build/bench/libfirst_frame_probe.so
bare=$build/bench/bare_window
nuv=$build/app/nuv_ini
# The probe reads the start instant in the C locale's notation.
export LC_ALL=C.UTF-8

# Milliseconds from exec to the first frame of one program.
time_once() {
    NUV_FIRST_FRAME_SINCE=$EPOCHREALTIME LD_PRELOAD=$probe timeout 30 "$1" 2>/dev/null ||
        { echo "$1 showed no window" >&2; exit 1; }
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One round unmeasured, so both start with the libraries in the page cache.
time_once "$bare" >/dev/null
time_once "$nuv" >/dev/null
bare_times=()
nuv_times=()
for ((i = 0; i < runs; i++)); do
    bare_times+=("$(time_once "$bare")")
    nuv_times+=("$(time_once "$nuv")")
done

bare_median=$(printf '%s\n' "${bare_times[@]}" | median)
nuv_median=$(printf '%s\n' "${nuv_times[@]}" | median)
echo "platform $QT_QPA_PLATFORM, $runs runs each, interleaved; milliseconds from exec to the first frame"
printf 'bare window  median %7.1f ms  (min %s, max %s)\n' "$bare_median" \
    "$(printf '%s\n' "${bare_times[@]}" | sort -n | head -n 1)" \
    "$(printf '%s\n' "${bare_times[@]}" | sort -n | tail -n 1)"
printf 'nuv_ini      median %7.1f ms  (min %s, max %s)\n' "$nuv_median" \
    "$(printf '%s\n' "${nuv_times[@]}" | sort -n | head -n 1)" \
    "$(printf '%s\n' "${nuv_times[@]}" | sort -n | tail -n 1)"
awk -v n="$nuv_median" -v b="$bare_median" 'BEGIN { printf "ratio        %.2f\n", n / b }'

#!/usr/bin/env bash
# Times start-up to the first shown window: nuv_ini against a bare Qt Widgets window with one
# label, started alternately, each run from exec to the first frame painted. Prints the
# median wall time and CPU time of each and their ratios, with the machine's load before and
# after (the ratio of wall times is the figure; the CPU times tell how much of a difference a
# busy machine makes, the window's thread what the first frame costs on its own thread).
#
#   bench/startup_bench.sh [BUILD-DIR [RUNS]]     (defaults: build, 21)
#
# Runs on the X11 platform under its own Xvfb, as on a desktop, unless QT_QPA_PLATFORM names
# another platform (e.g. offscreen). Builds the two programs and the probe
# (first_frame_probe.cpp) in BUILD-DIR first; measure a Release build.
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
# The probe reads the start instant in the C locale's notation; the programs speak the
# language LANG asks for (LANG=de_DE.UTF-8: the German window).
unset LC_ALL
export LC_NUMERIC=C.UTF-8

# "wall cpu thread-cpu" in milliseconds, from exec to the first frame of one program.
time_once() {
    NUV_FIRST_FRAME_SINCE=$EPOCHREALTIME LD_PRELOAD=$probe timeout 30 "$1" 2>/dev/null ||
        { echo "$1 showed no window" >&2; exit 1; }
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Column 1 (wall), 2 (CPU) or 3 (CPU of the window's thread) of a list of measurements.
column() {
    awk -v c="$1" '{ print $c }'
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
# One round unmeasured, so both start with the libraries in the page cache.
time_once "$bare" >/dev/null
time_once "$nuv" >/dev/null
bare_times=()
nuv_times=()
for ((i = 0; i < runs; i++)); do
    bare_times+=("$(time_once "$bare")")
    nuv_times+=("$(time_once "$nuv")")
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

report() {
    local name=$1
    shift
    local walls cpus threads
    walls=$(printf '%s\n' "$@" | column 1)
    cpus=$(printf '%s\n' "$@" | column 2)
    threads=$(printf '%s\n' "$@" | column 3)
    printf '%-12s median %7.1f ms  (min %s, max %s)  CPU %6.1f ms, window thread %6.1f ms\n' \
        "$name" "$(median <<<"$walls")" "$(sort -n <<<"$walls" | head -n 1)" \
        "$(sort -n <<<"$walls" | tail -n 1)" "$(median <<<"$cpus")" "$(median <<<"$threads")"
}

echo "platform $QT_QPA_PLATFORM, $runs runs each, interleaved; milliseconds from exec to the first frame"
echo "load average before $load_before, after $load_after ($(nproc) CPUs)"
report "bare window" "${bare_times[@]}"
report "nuv_ini" "${nuv_times[@]}"
awk -v n="$(printf '%s\n' "${nuv_times[@]}" | column 1 | median)" \
    -v b="$(printf '%s\n' "${bare_times[@]}" | column 1 | median)" \
    -v nc="$(printf '%s\n' "${nuv_times[@]}" | column 2 | median)" \
    -v bc="$(printf '%s\n' "${bare_times[@]}" | column 2 | median)" \
    'BEGIN { printf "ratio        %.2f  (CPU %.2f)\n", n / b, nc / bc }'

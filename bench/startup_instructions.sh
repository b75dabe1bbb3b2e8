#!/usr/bin/env bash
# What start-up costs, part by part: the instructions nuv_ini and the bare window execute
# from exec to their first frame, counted by callgrind (valgrind), so the figures do not
# depend on how busy the machine is. Each part is a function and all it calls.
#
#   bench/startup_instructions.sh [BUILD-DIR]     (default: build)
#
# Needs valgrind (apt-get install valgrind). Runs under its own Xvfb on the X11 platform,
# like bench/startup_bench.sh; a run takes some seconds per program.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

if [ -z "${QT_QPA_PLATFORM:-}" ]; then
    exec env QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
command -v valgrind >/dev/null || { echo "needs valgrind (apt-get install valgrind)" >&2; exit 1; }

cmake --build "$build" --parallel 2 --target nuv_ini bare_window first_frame_probe >/dev/null
probe=$build/bench/libfirst_frame_probe.so
# The probe reads the start instant in the C locale's notation; the programs speak the
# language LANG asks for (LANG=de_DE.UTF-8: the German window).
unset LC_ALL
export LC_NUMERIC=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The part's name, then the functions whose inclusive counts make it up.
parts=(
    "total|"
    "libraries loaded and linked|_dl_start"
    "plugins opened|dl_open_worker"
    "QApplication|QApplicationPrivate::init"
    "catalogues|Translations::installProgram Translations::installQt"
    "font database, first use|QFontDatabasePrivate::ensureFontDatabase"
    "the window made|TMain::TMain"
    "  its form|Ui_TMainForm::setupUi"
    "  its menu bar|QMenuBar::QMenuBar"
    "  its buttons' pictures|TMain::setUpButtons"
    "shown|QWidget::setVisible"
    "painted|QWidgetRepaintManager::paintAndFlush"
)

# Inclusive instruction counts of every function of one run, "count name" a line.
count() {
    local name=$1 program=$2 out=$work/$1
    NUV_FIRST_FRAME_SINCE=$EPOCHREALTIME LD_PRELOAD=$probe valgrind --tool=callgrind \
        --child-silent-after-fork=yes --callgrind-out-file="$out.%p" "$program" >/dev/null 2>&1
    # A fork (the session bus's autolaunch) leaves a second file with a copy of the counts
    # before it: the program's own file is the largest.
    local best
    best=$(grep -H '^summary:' "$out".* | sort -t' ' -k2 -n | tail -n 1 | cut -d: -f1)
    {
        echo "$(grep '^summary:' "$best" | cut -d' ' -f2) total"
        callgrind_annotate --inclusive=yes --threshold=100 "$best" 2>/dev/null |
            sed -nE 's/^ *([0-9,]+) .*\?\?\?:([^ (]+)\(.*/\1 \2/p; s/^ *([0-9,]+) .*\/[^:]*:([^ (]+) .*/\1 \2/p' |
            tr -d ,
    } >"$work/$name.counts"
}

count bare "$build/bench/bare_window"
count nuv "$build/app/nuv_ini"

# Millions of instructions of a part in one program's counts; "-" when it has none of them.
part() {
    local counts=$1 functions=$2
    awk -v list="$functions" 'BEGIN { n = split(list, f, " "); for (i = 1; i <= n; i++) want[f[i]] = 1 }
        want[$2] && !seen[$2]++ { sum += $1; found = 1 }
        END { if (found) printf "%8.1f M", sum / 1e6; else printf "%10s", "-" }' "$counts"
}

echo "instructions from exec to the first frame (callgrind; millions, each part with all it calls)"
printf '%-30s %10s %10s\n' "" "bare" "nuv_ini"
for entry in "${parts[@]}"; do
    label=${entry%%|*}
    functions=${entry#*|}
    [ -n "$functions" ] || functions=total
    printf '%-30s %s %s\n' "$label" "$(part "$work/bare.counts" "$functions")" \
        "$(part "$work/nuv.counts" "$functions")"
done

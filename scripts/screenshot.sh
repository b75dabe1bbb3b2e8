#!/usr/bin/env bash
# Takes the pictures of the README and the user guide of the main window from a virtual X screen (Xvfb).
# Usage: scripts/screenshot.sh [picture.png] [about|clock|edits] [--point-size N]
#        (default docs/screenshot.png; clock: the UTC clock action's question, edits: the
#        question before edits are lost; --point-size sets the desktop font size, e.g. 14)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
build=${BUILD_DIR:-build-screenshot}

[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target nuv_screenshot
mkdir -p "$(dirname "$out")"
# A settings folder of its own: the user's station book and choices stay out of the picture
# and are not touched.
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
# The xcb platform: the picture comes from the X server's screen, not from the widgets.
XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$config" QT_QPA_PLATFORM=xcb xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
    "$build/tools/nuv_screenshot" "$out" "${@:2}"
echo "$out"

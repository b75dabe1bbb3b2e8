#!/usr/bin/env bash
# Runs the transfer benchmark on the X11 platform under its own Xvfb, where the window's
# wake-ups and gauge paints cost what they cost on a desktop.
# Usage: bench/transfer_bench.sh [BUILD_DIR]   (default: build-test; build-release for figures)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
exec env QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/transfer_bench"

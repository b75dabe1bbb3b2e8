#!/usr/bin/env bash
# Runs the liveness-check benchmark against the real window under Xvfb.
# Usage: bench/ping_bench.sh [BUILD_DIR]   (default: build-test)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/ping_bench"

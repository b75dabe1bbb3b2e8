#!/usr/bin/env bash
# Installs what is needed, checks formatting and the scripts, builds with warnings as errors
# and runs every test; then builds again with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the suite once more.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/check-style.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DNUV_WERROR=ON >/dev/null
cmake --build build-test --parallel "$jobs"
ctest --test-dir build-test --output-on-failure --parallel "$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DNUV_WERROR=ON -DNUV_SANITIZE=ON >/dev/null
cmake --build build-asan --parallel "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure --parallel "$jobs"

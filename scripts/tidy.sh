#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over the program's and the tests' sources. Slower
# than the test command (several minutes on two cores), so it has a script of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-tidy -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# The generated sources (moc, uic) must exist before clang-tidy reads the units.
cmake --build build-tidy --parallel "$(nproc)"
mapfile -t sources < <(git ls-files '*.cpp')
run-clang-tidy -quiet -p build-tidy -j "$(nproc)" "${sources[@]/#/$PWD/}"

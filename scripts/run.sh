#!/usr/bin/env bash
# Installs what is needed, builds both programs (the window nuv_ini and the command line
# nuvctl) and starts the window. Arguments go to the window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build --parallel "$(nproc)" --target nuv_ini nuvctl
echo "built: build/app/nuv_ini (the window), build/ctl/nuvctl (the command line)"
exec build/app/nuv_ini "$@"

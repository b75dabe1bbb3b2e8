#!/usr/bin/env bash
# Fails on a C++ file that clang-format would change and on any shellcheck finding.
# Run by scripts/test.sh; checks the files git tracks.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${sources[@]}"

mapfile -t scripts < <(git ls-files '*.sh' .ci/run)
shellcheck "${scripts[@]}"
echo "style: ${#sources[@]} C++ files formatted, ${#scripts[@]} scripts clean"

#!/usr/bin/env bash
# Builds the programs that run transfers on a worker thread with ThreadSanitizer and runs
# them: the device transfers, the network ports (host lookups on threads of their own), the
# window's handlers, the window during a transfer, the shipped
# window program stopped by SIGTERM during a write, the command line's commands and its
# stations in parallel, the logbook's threads and programs, and the window's recording
# thread. Qt itself is not built with ThreadSanitizer; what that hides is listed, cause by
# cause and by Qt's function, in scripts/tsan.supp (never a whole library).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

tests=(tst_transfers tst_networkport tst_handlers tst_transferrunner tst_stopsignal tst_networkpart
       tst_ctlcommands tst_fleet tst_logbook tst_windowlogbook)
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DNUV_WERROR=ON -DNUV_TSAN=ON >/dev/null
cmake --build build-tsan --parallel "$(nproc)" --target "${tests[@]}"

export QT_QPA_PLATFORM=offscreen
# Fusion paints its frames from pixmaps, which Qt Gui draws in segments on its own thread pool:
# functions without names, so no suppression could name them short of the whole library. The
# Windows style draws the same widgets with lines.
export QT_STYLE_OVERRIDE=Windows
# die_after_fork=0: tests start ser2net and socat through QProcess, whose child only execs.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 suppressions=$PWD/scripts/tsan.supp"
pattern=$(IFS='|'; echo "^(${tests[*]})\$")
ctest --test-dir build-tsan --output-on-failure -R "$pattern"

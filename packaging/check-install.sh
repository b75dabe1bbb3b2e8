#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that everything lands where the
# desktop and the program look for it, then starts the installed program briefly.
set -euo pipefail
build=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/nuv_ini \
         share/applications/org.nuvini.NuvIni.desktop \
         share/icons/hicolor/scalable/apps/org.nuvini.NuvIni.svg \
         share/metainfo/org.nuvini.NuvIni.metainfo.xml \
         share/nuv-ini/help/nuv_ini_help.html; do
    [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done

# The desktop entry's command must be the installed program's name.
exec_line=$(grep '^Exec=' "$prefix/share/applications/org.nuvini.NuvIni.desktop")
[ "$exec_line" = "Exec=nuv_ini" ] || { echo "unexpected $exec_line"; exit 1; }

# Started from the install, the program must stay up (no crash at start).
QT_QPA_PLATFORM=offscreen "$prefix/bin/nuv_ini" &
pid=$!
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" || true
    echo "installed program exited at start"
    exit 1
fi
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "install layout ok"

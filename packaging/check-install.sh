#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that everything lands where the
# desktop and the program look for it, that the desktop opens parameter files with the
# program, then starts the installed program briefly.
#
#   check-install.sh BUILD-DIR PREFIX MIME-TYPE-OF
#
# MIME-TYPE-OF prints the MIME type the shared database gives a file name (mime_type_of.cpp).
set -euo pipefail
build=$1
prefix=$2
mime_type_of=$3
mime_type=application/x-nuv-parameters
desktop_id=org.nuvini.nuvini.desktop

fail() {
    echo "$*"
    exit 1
}

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/nuv_ini \
         bin/nuvctl \
         share/man/man1/nuvctl.1 \
         share/applications/$desktop_id \
         share/icons/hicolor/scalable/apps/org.nuvini.nuvini.svg \
         share/icons/hicolor/scalable/mimetypes/${mime_type/\//-}.svg \
         share/metainfo/org.nuvini.nuvini.metainfo.xml \
         share/mime/packages/nuv-ini.xml \
         share/man/man1/nuv_ini.1 \
         share/doc/nuv-ini/copyright \
         share/nuv-ini/help/nuv_ini_help.html \
         share/nuv-ini/help/nuv_ini_help_de.html \
         lib/systemd/user/nuvctl-backup.service \
         lib/systemd/user/nuvctl-backup.timer; do
    [ -e "$prefix/$f" ] || fail "missing after install: $f"
done

# The nightly backup's user units name the nuvctl and the manual page this install put in
# place, and are sound as systemd reads them (its own check), with no MANPATH of ours.
units=$prefix/lib/systemd/user
exec_start=$(grep '^ExecStart=' "$units/nuvctl-backup.service")
[ "$exec_start" = "ExecStart=$prefix/bin/nuvctl read --all --quiet" ] || fail "unexpected $exec_start"
grep -qx 'Persistent=true' "$units/nuvctl-backup.timer" || fail "the timer does not catch up"
for unit in nuvctl-backup.service nuvctl-backup.timer; do
    grep -qx "Documentation=file://$prefix/share/man/man1/nuvctl.1" "$units/$unit" ||
        fail "$unit does not name the installed manual page"
done
if command -v systemd-analyze >/dev/null; then
    out=$(env -u MANPATH systemd-analyze verify "$units/nuvctl-backup.service" \
        "$units/nuvctl-backup.timer" 2>&1) || fail "systemd-analyze verify: $out"
    [ -z "$out" ] || fail "systemd-analyze verify: $out"
else
    echo "systemd-analyze is not installed: the backup units were not verified"
fi

# The installed desktop entry: valid, runs the installed program's name with the file the
# desktop hands it, and declares the parameter file type.
desktop=$prefix/share/applications/$desktop_id
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
exec_line=$(grep '^Exec=' "$desktop")
[ "$exec_line" = "Exec=nuv_ini %f" ] || fail "unexpected $exec_line"
grep -qE "^MimeType=(.*;)?$mime_type;" "$desktop" || fail "$desktop_id does not declare $mime_type"

# The MIME database built from the installed type, as the system's trigger builds it, and
# searched with the system's own types beside ours; an empty XDG_DATA_HOME keeps the user's
# own types out. Names alone decide, in either case.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME=$scratch XDG_DATA_DIRS=$prefix/share:/usr/share
out=$(update-mime-database "$prefix/share/mime" 2>&1) || fail "update-mime-database: $out"
[ -z "$out" ] || fail "update-mime-database: $out"
for name in x.NUI x.nui "with space.Nui"; do
    IFS=$'\t' read -r _ type icon comment < <("$mime_type_of" "$name")
    [ "$type" = "$mime_type" ] || fail "'$name' resolves to '$type', not $mime_type"
    [ -n "$comment" ] || fail "$mime_type has no comment"
    compgen -G "$prefix/share/icons/hicolor/*/mimetypes/$icon.*" >/dev/null ||
        fail "no icon '$icon' for $mime_type in hicolor"
done
for name in x.nuix x.NUI.bak nui; do
    type=$("$mime_type_of" "$name" | cut -f2)
    [ "$type" != "$mime_type" ] || fail "'$name' should not be a parameter file"
done

# The desktop's file associations: double-clicking a parameter file starts the program.
out=$(update-desktop-database "$prefix/share/applications" 2>&1) || fail "update-desktop-database: $out"
[ -z "$out" ] || fail "update-desktop-database: $out"
grep -qxE "$mime_type=(.*;)?$desktop_id;" "$prefix/share/applications/mimeinfo.cache" ||
    fail "no association $mime_type -> $desktop_id"

# The manual pages render without a warning.
for page in nuv_ini nuvctl; do
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
        "$prefix/share/man/man1/$page.1" 2>&1 >/dev/null) || fail "man $page: $out"
    [ -z "$out" ] || fail "manual page $page warnings: $out"
done

# The installed command line answers without a display.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/nuvctl" --version) ||
    fail "installed nuvctl --version failed"
[[ "$version" == *2.* ]] || fail "unexpected nuvctl version: $version"

# The installed network part is the one an installed program loads for a network port (no
# server listens on port 9 here: the connection is refused, after the part was loaded).
network_part=$(find "$prefix/lib" -path '*/nuv-ini/libnuv_network.so' | head -n 1)
[ -n "$network_part" ] || fail "missing after install: the network part (lib/.../nuv-ini/libnuv_network.so)"
out=$(LD_DEBUG=files "$prefix/bin/nuvctl" read -p socket://127.0.0.1:9 -o "$scratch/x.NUI" 2>&1) &&
    fail "a read from a port nobody serves succeeded"
grep -q "file=$network_part " <<<"$out" || fail "the installed nuvctl did not load $network_part: $out"

# Started from the install, the program must stay up (no crash at start).
QT_QPA_PLATFORM=offscreen "$prefix/bin/nuv_ini" &
pid=$!
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" || true
    fail "installed program exited at start"
fi
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "install layout ok"

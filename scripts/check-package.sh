#!/usr/bin/env bash
# Checks the Debian package with lintian (no errors, no warnings), then installs it into a
# clean Debian 12 system and starts the program from its desktop entry, headless. Slow, needs
# root and the network: run by hand, not with the tests. Installs lintian and debootstrap
# when they are missing.
#
#   scripts/check-package.sh [base-root]
#
# base-root (default /work/chroot-bookworm) keeps a minimal bookworm made once by debootstrap
# from the mirror apt on this machine uses (DEBIAN_MIRROR overrides it). Every run works on a
# throw-away copy of it, so the base stays clean.
set -euo pipefail
cd "$(dirname "$0")/.."

base=${1:-/work/chroot-bookworm}
base=${base%/}
suite=bookworm
desktop_entry=/usr/share/applications/org.nuvini.nuvini.desktop
help_file=nuv_ini_help.html
help_dir=/usr/share/nuv-ini/help
# The offscreen platform cannot honour size hints and says so; nothing else may be printed.
harmless_stderr='^This plugin does not support propagateSizeHints\(\)$'

fail() {
    echo "check-package: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot, mount)"

# Build the package from the current tree.
build_log=$(mktemp)
if ! scripts/package.sh >"$build_log" 2>&1; then
    cat "$build_log" >&2
    fail "the package did not build"
fi
rm -f "$build_log"
debs=(build-pkg/nuv-ini_*_amd64.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "expected one package in build-pkg, found: ${debs[*]}"
fi
deb=${debs[0]}
echo "package: $deb"
dpkg-deb -f "$deb" Depends Recommends

# Debian's own checks. Information tags are shown but pass; overrides are listed in the package.
if ! command -v lintian >/dev/null; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends lintian
fi
# lintian warns when run as root; an ordinary account reads a copy of the package.
lintian_dir=$(mktemp -d)
cp "$deb" "$lintian_dir/"
chmod -R a+rX "$lintian_dir"
if ! (cd "$lintian_dir" && runuser -u nobody -- env HOME="$lintian_dir" \
    lintian --display-info --fail-on error,warning "$(basename "$deb")"); then
    rm -rf "$lintian_dir"
    fail "lintian found errors or warnings (above)"
fi
rm -rf "$lintian_dir"
echo "lintian: no errors, no warnings"

# The software centres' view of it: the metainfo as installed, down to AppStream's pedantic
# remarks (which appstreamcli reports but passes), and the desktop entry.
if ! command -v appstreamcli >/dev/null || ! command -v desktop-file-validate >/dev/null; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends appstream \
        desktop-file-utils
fi
contents=$(mktemp -d)
dpkg-deb -x "$deb" "$contents"
metainfo=("$contents"/usr/share/metainfo/*.metainfo.xml)
appstream_log=$(appstreamcli validate --no-net --strict --pedantic "${metainfo[@]}" 2>&1) ||
    { echo "$appstream_log" >&2; fail "appstreamcli found errors"; }
if grep -E '^[EWIP]: ' <<<"$appstream_log" >&2; then
    fail "appstreamcli has remarks on the metainfo (above)"
fi
desktop-file-validate "$contents"/usr/share/applications/*.desktop ||
    fail "the desktop entry is not valid (above)"
rm -rf "$contents"
echo "appstream: no remarks, pedantic included; desktop entry valid"

# The base system, made once.
if [ ! -x "$base/usr/bin/apt-get" ] || [ -d "$base/debootstrap" ]; then
    [ ! -e "$base" ] || [ -z "$(ls -A "$base")" ] ||
        fail "$base holds an unfinished or foreign system; remove it and run again"
    if ! command -v debootstrap >/dev/null; then
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
    fi
    mirror=${DEBIAN_MIRROR:-$(grep -hsE '^(URIs:|deb )' /etc/apt/sources.list \
        /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources |
        grep -oE 'https?://[^ ]+/debian/?( |$)' | head -n 1 | tr -d ' ' || true)}
    echo "debootstrap $suite into $base from ${mirror:-the debootstrap default mirror}"
    mkdir -p "$base"
    # An empty mirror argument lets debootstrap pick its own default.
    debootstrap --variant=minbase "$suite" "$base" ${mirror:+"$mirror"} >"$base.debootstrap.log" 2>&1 ||
        fail "debootstrap failed, see $base.debootstrap.log"
fi

# A throw-away copy of the base; mounts are undone before it is removed.
root=$(mktemp -d "$base.run.XXXXXX")
cleanup() {
    local ok=1
    for m in "$root/dev/pts" "$root/proc"; do
        if mountpoint -q "$m"; then umount "$m" || ok=0; fi
    done
    if [ "$ok" -eq 1 ]; then
        rm -rf --one-file-system "$root"
    else
        echo "check-package: left $root behind, something is still mounted" >&2
    fi
}
trap cleanup EXIT
cp -a "$base/." "$root/"
mount -t proc proc "$root/proc"
mount --bind /dev/pts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"

in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}

# Only what the package itself asks for: the dependencies must be enough.
log=$root/tmp/apt.log
if ! in_root sh -c "apt-get update -qq && apt-get install -y --no-install-recommends /tmp/$(basename "$deb")" \
    >"$log" 2>&1; then
    cat "$log" >&2
    fail "apt-get could not install the package"
fi
echo "installed in a clean $suite: $(grep -c '^Setting up' "$log") packages"
echo "dependencies resolved to:"
dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -E 's/^ *//; s/[ (].*//' | while read -r dep; do
    # shellcheck disable=SC2016 # dpkg-query's own fields
    in_root dpkg-query -W -f='  ${Package} ${Version}\n' "$dep" || fail "dependency $dep not installed"
done

# The help file must sit where the program looks: beside it, ../share/nuv-ini/help/ from it,
# or the folder compiled in.
exec_line=$(sed -n 's/^Exec=//p' "$root$desktop_entry")
[ -n "$exec_line" ] || fail "no Exec= in $desktop_entry"
command=$(echo "$exec_line" | sed -E 's/ +%[a-zA-Z]//g')
program=$(in_root sh -c "command -v ${command%% *}") || fail "$command is not on PATH"
found=
for candidate in "$(dirname "$program")/$help_file" "$(dirname "$program")/../share/nuv-ini/help/$help_file"; do
    [ -f "$root$candidate" ] && found=$(realpath -m "$candidate") && break
done
[ -n "$found" ] || fail "help file not beside $program or in its data folder"
strings -el "$root$program" | grep -qxF "$help_dir" || fail "$program was not built for $help_dir"
echo "help file: $found (program: $program)"
# Every library the program and the desktop's platform plugin need must be there.
for lib in "$program" /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so; do
    [ -f "$root$lib" ] || fail "$lib is missing"
    if in_root ldd "$lib" | grep 'not found' >&2; then
        fail "$lib misses libraries (above)"
    fi
done
# The window icon is an SVG from the icon theme; without the SVG icon engine it stays blank.
compgen -G "$root/usr/lib/*/qt6/plugins/iconengines/libqsvgicon.so" >/dev/null ||
    fail "Qt's SVG icon engine is missing: no window icon"

# Start from the desktop entry's command as an ordinary user, as a desktop would.
in_root useradd --create-home checker
uid=$(in_root id -u checker)
gid=$(in_root id -g checker)
install -d -m 700 -o "$uid" "$root/run/user/$uid"
stderr_file=$root/tmp/nuv-ini.stderr
chroot --userspec="$uid:$gid" "$root" /usr/bin/env -i PATH=/usr/bin:/bin \
    HOME=/home/checker USER=checker LANG=C.UTF-8 XDG_RUNTIME_DIR="/run/user/$uid" \
    QT_QPA_PLATFORM=offscreen sh -c "cd && exec $command" 2>"$stderr_file" &
pid=$!
sleep 3
if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "start: '$command' still running after 3 s"
else
    status=0
    wait "$pid" || status=$?
    cat "$stderr_file" >&2
    fail "'$command' ended at start with status $status"
fi
if grep -vE "$harmless_stderr" "$stderr_file" >&2; then
    fail "the program wrote errors at start (above)"
fi
echo "stderr: $(grep -cE "$harmless_stderr" "$stderr_file" || true) known offscreen notice(s), nothing else"
echo "package check passed"

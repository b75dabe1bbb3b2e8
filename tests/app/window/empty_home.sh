#!/usr/bin/env bash
# Runs each window test program as a developer runs it by hand who never set an XDG_*
# variable: with an empty HOME of its own and none of them. Fails when a program fails there,
# or when anything appears in its HOME: settings, station book, logbook and caches belong in
# the temporary place the program makes for itself, never in the user's folders.
#
#   empty_home.sh [--wayland] PROGRAM [[--wayland] PROGRAM...]
#
# --wayland: the next program runs under under_weston.sh, beside this script.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=0
count=0
while [ $# -gt 0 ]; do
    runner=()
    if [ "$1" = --wayland ]; then
        runner=("$here/under_weston.sh")
        shift
    fi
    program=$(realpath "$1")
    shift
    name=$(basename "$program")
    home="$scratch/$name.home"
    mkdir "$home"
    status=0
    (
        for variable in $(compgen -e); do
            case $variable in XDG_*) unset "$variable" ;; esac
        done
        cd "$scratch"
        HOME=$home exec "${runner[@]}" "$program"
    ) >"$scratch/$name.out" 2>&1 || status=$?
    count=$((count + 1))
    if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
        echo "FAIL: $name ended with $status with an empty HOME; its last lines:"
        tail -n 30 "$scratch/$name.out"
        failed=1
    fi
    left=$(find "$home" -mindepth 1 | sed "s|^$home|~|")
    if [ -n "$left" ]; then
        echo "FAIL: $name left in its HOME:"
        echo "$left"
        failed=1
    fi
done
[ "$count" -gt 0 ] || { echo "no program given" >&2; exit 2; }
[ "$failed" -eq 0 ] && echo "PASS: $count programs, nothing written into HOME"
exit "$failed"

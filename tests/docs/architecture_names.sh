#!/usr/bin/env bash
# Every name docs/ARCHITECTURE.md puts in backticks exists in the tree: a path (or a
# pattern such as device/ComPort.*) as a file, an identifier (Class::member included) as a
# word of the sources, so the page cannot go on naming what was renamed or removed.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"
doc=docs/ARCHITECTURE.md
mapfile -t sources < <(git ls-files 2>/dev/null | grep -E '\.(h|cpp|ui|txt|cmake|sh|in|supp|1|ts|desktop|xml|timer)$' || true)
if [ ${#sources[@]} -eq 0 ]; then
    mapfile -t sources < <(find app ctl device files parameters record tests translations bench tools packaging scripts CMakeLists.txt -type f)
fi
missing=0
while IFS= read -r span; do
    name=${span%%(*}          # Call(…) → Call
    name=${name%.\*}          # Foo.* → Foo
    if [[ $span == */* && $span != *://* && $span != *' '* ]]; then
        # A path or a pattern of paths inside the tree (build outputs and $XDG places aside).
        # Only paths inside the tree: install places, $XDG folders and placeholders aside.
        [ -e "${span%%/*}" ] || continue
        pattern=${span%/}
        compgen -G "$pattern" >/dev/null || { echo "no file $span"; missing=1; }
        continue
    fi
    [[ $name =~ ^~?[A-Za-z_][A-Za-z0-9_]*(::~?[A-Za-z_][A-Za-z0-9_]*)*$ ]] || continue
    [[ $name == *::* || $name =~ [A-Z] ]] || continue   # plain words are prose, not names
    [[ $name =~ ^Q[A-Z] ]] && continue                   # Qt's own classes
    IFS=: read -r -a parts <<<"${name//::/:}"
    for part in "${parts[@]}"; do
        [ -n "$part" ] || continue
        part=${part#\~}
        grep -qw -- "$part" "${sources[@]}" || { echo "no name $part (in \`$span\`)"; missing=1; }
    done
done < <(grep -o "\`[^\`]*\`" "$doc" | tr -d "\`" | sort -u)
exit $missing

#!/usr/bin/env bash
# The window's rectangles as the program lays them out, from the layout tool
# (tools/layout/layout.cpp over common/layout.h), for the scripts that look at the
# window from outside: they take their positions from here and write none of
# their own.
#
#   layout.sh NAME [CLIENT_HEIGHT]   "x y w h" of NAME at that client height
#                                    (by default the layout's own, Client's)
#   layout.sh --all [CLIENT_HEIGHT]  "NAME x y w h", a line for each rectangle
#   layout.sh --table                the tool's table as it prints it
#
# The tool is KENMEI_LAYOUT where that names one (the build's kenmei_layout);
# otherwise it is compiled once for each version of its sources into
# ${XDG_CACHE_HOME:-~/.cache}/kenmei/.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

layout_tool() {
    if [ -n "${KENMEI_LAYOUT:-}" ] && [ -x "$KENMEI_LAYOUT" ]; then
        echo "$KENMEI_LAYOUT"
        return
    fi
    local key cache tool tmp
    key=$(cat "$top/common/layout.h" "$top/tools/layout/layout.cpp" | sha256sum | cut -c1-16)
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/kenmei
    tool=$cache/layout-$key
    if [ ! -x "$tool" ]; then
        mkdir -p "$cache"
        tmp=$(mktemp "$cache/layout-$key.XXXXXX")
        "${CXX:-c++}" -std=c++20 -I"$top" "$top/tools/layout/layout.cpp" -o "$tmp" >&2 ||
            {
                rm -f "$tmp"
                echo "layout.sh: the layout tool does not build" >&2
                exit 1
            }
        mv -f "$tmp" "$tool" # whole or not at all, when two scripts build it at once
    fi
    echo "$tool"
}

table=$("$(layout_tool)")
if [ "${1:-}" = --table ]; then
    echo "$table"
    exit 0
fi
usage="usage: layout.sh NAME [CLIENT_HEIGHT] | --all [CLIENT_HEIGHT] | --table"
name=${1:?$usage}
height=${2:-}
# A rectangle anchored at the bottom keeps its distance from the bottom edge.
awk -v name="$name" -v height="$height" '
    $1 == "Client" { reference = $5; if (height == "") height = reference }
    {
        y = $6 == "bottom" ? $3 + height - reference : $3
        if (name == "--all") print $1, $2, y, $4, $5
        else if ($1 == name) { print $2, y, $4, $5; found = 1 }
    }
    END {
        if (name != "--all" && !found) { print "layout.sh: no rectangle " name > "/dev/stderr"; exit 1 }
    }' <<<"$table"

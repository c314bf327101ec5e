#!/usr/bin/env bash
# Runs the desktop's own validators on the menu entry and the AppStream
# metadata; either must report nothing at all (no error, warning, info or
# pedantic note).
#
# Usage: desktop_validate.sh desktop FILE.desktop | metainfo FILE.metainfo.xml
# Exit status 77 (skipped) where the validator is not installed.
set -uo pipefail

kind=${1:?usage: desktop_validate.sh desktop|metainfo FILE}
file=${2:?}
case $kind in
desktop)
    tool=(desktop-file-validate "$file")
    package=desktop-file-utils
    success=
    ;;
metainfo)
    tool=(appstreamcli validate --no-net --pedantic --explain "$file")
    package=appstream
    success='✔ Validation was successful.'
    ;;
*)
    echo "unknown kind $kind" >&2
    exit 2
    ;;
esac
if ! command -v "${tool[0]}" >/dev/null; then
    echo "SKIPPED: ${tool[0]} is not installed (Debian package $package; see scripts/setup.sh)"
    exit 77
fi

out=$(LC_ALL=C.UTF-8 "${tool[@]}" 2>&1)
status=$?
echo "${tool[*]}"
echo "$out"
[ "$status" = 0 ] || exit 1
[ "$out" = "$success" ] || {
    echo "FAIL: the validator has something to say" >&2
    exit 1
}
echo PASS

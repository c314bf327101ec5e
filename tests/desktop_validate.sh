#!/usr/bin/env bash
# Runs the desktop's own validators on the menu entry and the AppStream
# metadata; either must report nothing at all (no error, warning, info or
# pedantic note).
#
# One exception, by version: the metadata names its developer with
# <developer_name>, the form that Debian 12's AppStream (0.16) knows; it does
# not know <developer>. AppStream 1.0 (Debian 13) prefers <developer> and says
# so in two informational notes, which are allowed there and nowhere else.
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
if [ "$kind" = metainfo ]; then
    version=$(appstreamcli --version | sed -n 's/^AppStream version: //p')
    if [ "${version%%.*}" -ge 1 ]; then
        allowed='developer-name-tag-deprecated|developer-info-missing'
        notes=$(grep -E '^[EWIP]: ' <<<"$out" || true)
        others=$(grep -vE "^I: [^ ]+ ($allowed)\$" <<<"$notes" || true)
        if [ -n "$notes" ] && [ -z "$others" ]; then
            echo "AppStream $version: only the notes on <developer_name> ($allowed), allowed here"
            out=$success
        fi
    fi
fi
[ "$out" = "$success" ] || {
    echo "FAIL: the validator has something to say" >&2
    exit 1
}
echo PASS

#!/usr/bin/env bash
# Builds the Debian package as `make package` does and runs lintian on it,
# which must report no error and no warning (informational tags are shown).
# Also checks that the package holds the program where a game's belongs and
# the compressed manual page.
#
# Usage: debian_package.sh OUTPUT_FOLDER
# Exit status 77 (skipped) where dpkg-buildpackage, debhelper or lintian is missing.
set -uo pipefail

out=${1:?usage: debian_package.sh OUTPUT_FOLDER}
here=$(cd "$(dirname "$0")" && pwd)

for tool in dpkg-buildpackage dh lintian; do
    command -v "$tool" >/dev/null || {
        echo "SKIPPED: $tool is not installed (Debian packages dpkg-dev, debhelper, lintian)"
        exit 77
    }
done

"$here/../scripts/make_package.sh" "$out" >"$out.log" 2>&1 || {
    tail -n 60 "$out.log"
    echo "FAIL: the package did not build (log: $out.log)" >&2
    exit 1
}
deb=$(ls "$out"/kenmei_*.deb)
echo "built $deb"
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/games/kenmei ./usr/share/man/man6/kenmei.6.gz ./usr/share/doc/kenmei/copyright \
    ./usr/share/doc/kenmei/changelog.gz; do
    grep -qx -- "$path" <<<"$contents" || {
        echo "FAIL: the package lacks $path" >&2
        exit 1
    }
done

echo "lintian --fail-on error,warning --display-info --pedantic $deb"
lintian --fail-on error,warning --display-info --pedantic "$deb" 2>&1 |
    grep -v '^running with root privileges is not recommended!$'
status=${PIPESTATUS[0]}
[ "$status" = 0 ] || {
    echo "FAIL: lintian reports errors or warnings" >&2
    exit 1
}
echo PASS

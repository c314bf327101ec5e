#!/usr/bin/env bash
# Builds the Debian package of Kenmei with dpkg-buildpackage (debian/ folder)
# and leaves kenmei_<version>_<arch>.deb in the output folder (default
# build-package/), next to its -dbgsym package.
#
# The package is built from a copy of the source tree, because
# dpkg-buildpackage writes its results into the folder above the source; build
# folders and .git are left out of the copy.
#
# Usage: scripts/make_package.sh [OUTPUT_FOLDER]
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$src/build-package}" && cd "${1:-$src/build-package}" && pwd)
work="$out/source"

excludes=(--exclude=./.git --exclude=./build --exclude='./build-*' --exclude=./.cache
    --exclude=./node_modules)
case $out/ in
"$src"/*) excludes+=("--exclude=./${out#"$src"/}") ;; # never copy the output into itself
esac

rm -rf "$work"
mkdir -p "$work/kenmei"
tar -C "$src" "${excludes[@]}" -cf - . | tar -C "$work/kenmei" -xf -

cd "$work/kenmei"
dpkg-buildpackage --build=binary --no-sign -j"$(nproc 2>/dev/null || echo 2)"

rm -f "$out"/*.deb
mv "$work"/*.deb "$out"/
rm -rf "$work"
ls -1 "$out"/*.deb

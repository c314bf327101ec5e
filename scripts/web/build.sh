#!/usr/bin/env bash
# Builds the program for the browser from this tree: Qt for the browser first,
# once (scripts/web/build-qt.sh, cached outside the tree), then into BUILD_DIR:
#   index.html, kenmei.js, kenmei.wasm               the page (its own loader) and the program
#   icon.svg, icon-32.png, KenmeiGothic.otf          its icon and the page's face
#   manifest.webmanifest, sw.js, icon-192/512.png    installing it, and playing offline
#   *.br, *.gz                                        precompressed copies
#   LICENSE.txt, NOTICE.txt, ...                      the licences of what it holds
#   probe.html, kenmei_probe.*, tst_*.*, kenmei_floor.*   for the browser tests and benchmark
# Only the page, the program and their companions are the site; site/ holds
# exactly those, ready for any static host.
#
# Usage: scripts/web/build.sh [BUILD_DIR]   (default build-web)
# Environment: WERROR (ON or OFF, default ON), JOBS (default 2), TESTS (ON or OFF, default ON).
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build-web}
jobs=${JOBS:-2}
mkdir -p "$build"
build=$(cd "$build" && pwd)

qt=$("$top/scripts/web/build-qt.sh")
echo "Qt for the browser: $qt"
# shellcheck source=scripts/web/emsdk.sh
. "$top/scripts/web/emsdk.sh"

cmake -S "$top" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$EMSCRIPTEN_TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$top=. -ffile-prefix-map=$build=." \
    -DKENMEI_WERROR="${WERROR:-ON}" \
    -DKENMEI_TESTS="${TESTS:-ON}" >"$build/configure.log" || {
    tail -n 30 "$build/configure.log" >&2
    exit 1
}
cmake --build "$build" -j "$jobs"

# ---- The site: what a static host serves ----
site=$build/site
rm -rf "$site"
mkdir -p "$site"
for f in index.html kenmei.js kenmei.wasm icon.svg icon-32.png KenmeiGothic.otf; do
    cp "$build/$f" "$site/"
done
cp "$top/LICENSE" "$site/LICENSE.txt"
cp "$top/NOTICE" "$site/NOTICE.txt"
cp "$top/assets/fonts/OFL.txt" "$site/OFL-fonts.txt"
cp "$top/assets/source/LICENSE.md" "$site/CC-BY-4.0-map-data.txt"
python3 "$top/scripts/windows/qt_notices.py" "$qt/share/kenmei-qt-legal" "$site" --web >/dev/null
python3 "$top/scripts/web/offline.py" "$site"
# Precompressed copies of what compresses, for servers that send them as they are.
for f in "$site"/*.html "$site"/*.js "$site"/*.wasm "$site"/*.svg "$site"/*.otf "$site"/*.webmanifest; do
    brotli -f -k -q 11 -o "$f.br" "$f"
    gzip -f -k -n -9 "$f"
done
# The tests' and benchmarks' pages beside the site's files, compressed alike.
for f in "$build"/*.wasm "$build"/*.js "$build"/*.html; do
    case $(basename "$f") in kenmei.*|index.html|qtloader.js) continue ;; esac
    [ -f "$f.br" ] && [ "$f.br" -nt "$f" ] || brotli -f -k -q 5 -o "$f.br" "$f"
done

echo "Built the site in $site:"
ls -l "$site/kenmei.wasm" "$site/kenmei.wasm.br" "$site/kenmei.wasm.gz" "$site/kenmei.js" | awk '{ print "  " $5 "  " $NF }'

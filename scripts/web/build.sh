#!/usr/bin/env bash
# Builds the program for the browser from this tree with Debian's emscripten,
# no Qt, into BUILD_DIR:
#   index.html, kenmei.js, kenmei.wasm               the page, its script with the runtime, the program
#   atlas.png, map.png                               the built-in pictures, decoded by the browser
#   KenmeiGothic.woff2, ...                          the bundled faces, cut down to what the page shows
#   icon.svg, icon-32.png                            the page's icon
#   manifest.webmanifest, sw.js, icon-192/512.png    installing it, and playing offline
#   *.br, *.gz                                       precompressed copies
#   LICENSE.txt, NOTICE.txt, ...                     the licences of what it holds
#   probe.html, kenmei_probe.*                       for the browser tests and benchmark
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

toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
if [ ! -f "$toolchain" ] || ! command -v emcc >/dev/null; then
    echo "emscripten is not installed; run scripts/setup.sh web first" >&2
    exit 1
fi
# emcc runs its JavaScript parts with node; a node other than Debian's, first
# on PATH, finds Debian's node modules only through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

cmake -S "$top" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$top=. -ffile-prefix-map=$build=." \
    -DKENMEI_WERROR="${WERROR:-ON}" \
    -DKENMEI_TESTS="${TESTS:-ON}" >"$build/configure.log" || {
    tail -n 30 "$build/configure.log" >&2
    exit 1
}
cmake --build "$build" -j "$jobs"

# ---- The faces: the bundled ones cut down to the characters the page shows
# in each (the program's texts, printed by its own tool, and the page's own
# words in the Gothic), as WOFF2 ----
texts=$build/texts
mkdir -p "$texts"
if [ ! -f "$texts/KenmeiGothic.txt" ] ||
    [ -n "$(find "$top/common" "$top/quiz" "$top/tools/shown_texts.cpp" "$top/web/index.html.in" "$0" -newer "$texts/KenmeiGothic.txt" -print -quit)" ]; then
    c++ -std=c++20 -O1 -I"$top" -o "$build/shown_texts" "$top/tools/shown_texts.cpp" \
        "$top/common/texts.cpp" "$top/quiz/game.cpp" "$top/quiz/prefectures.cpp" "$top/quiz/random.cpp"
    "$build/shown_texts" status >"$texts/KenmeiGothicMono.txt"
    "$build/shown_texts" instructions >"$texts/KenmeiMincho.txt"
    {
        "$build/shown_texts" captions
        # The page's own words: its messages, the box's caption and button.
        grep -o '[^ -~]\+' "$top/web/index.html.in"
        echo "Kenmei OK WebAssembly JavaScript"
    } >"$texts/KenmeiGothic.txt.new"
    mv "$texts/KenmeiGothic.txt.new" "$texts/KenmeiGothic.txt"
fi
for face in KenmeiGothic KenmeiGothicMono KenmeiMincho; do
    if [ ! -f "$build/$face.woff2" ] || [ "$build/$face.woff2" -ot "$texts/KenmeiGothic.txt" ] ||
        [ "$build/$face.woff2" -ot "$top/assets/fonts/$face.otf" ]; then
        /usr/bin/python3 -m fontTools.subset "$top/assets/fonts/$face.otf" \
            --text-file="$texts/$face.txt" --layout-features=kern --flavor=woff2 \
            --output-file="$build/$face.woff2"
    fi
done

# ---- The site: what a static host serves ----
site=$build/site
rm -rf "$site"
mkdir -p "$site"
for f in index.html kenmei.js kenmei.wasm KenmeiGothic.woff2 KenmeiGothicMono.woff2 KenmeiMincho.woff2; do
    cp "$build/$f" "$site/"
done
cp "$top/assets/atlas.png" "$top/assets/map.png" "$top/assets/icons/icon.svg" "$top/assets/icon-32.png" "$site/"
cp "$top/LICENSE" "$site/LICENSE.txt"
cp "$top/NOTICE" "$site/NOTICE.txt"
cp "$top/assets/fonts/OFL.txt" "$site/OFL-fonts.txt"
cp "$top/assets/source/LICENSE.md" "$site/CC-BY-4.0-map-data.txt"
# The manifest, the home-screen icons and the service worker, which names
# every file above by its digest.
python3 "$top/scripts/web/offline.py" "$site"
# Precompressed copies of what compresses, for servers that send them as they
# are. Each copy gets its file's modification time to the nanosecond (brotli
# keeps only whole seconds): a server takes a copy of the same time as made
# from the file as it is (scripts/web/browser.py), and a rebuilt file, newer,
# goes out uncompressed until its copies are made again.
for f in "$site"/*.html "$site"/*.js "$site"/*.wasm "$site"/*.svg "$site"/*.webmanifest; do
    brotli -f -k -q 11 -o "$f.br" "$f"
    gzip -f -k -n -9 "$f"
    touch -r "$f" "$f.br" "$f.gz"
done
# The tests' page and program beside the site's files, served from the build
# folder only.
for f in "$site"/*; do
    [ -e "$build/$(basename "$f")" ] || ln -s "site/$(basename "$f")" "$build/$(basename "$f")"
done
for f in "$build"/probe.html "$build"/kenmei_probe.js "$build"/kenmei_probe.wasm; do
    [ -f "$f" ] || continue
    brotli -f -k -q 5 -o "$f.br" "$f"
    touch -r "$f" "$f.br"
done

echo "Built the site in $site:"
(cd "$site" && for f in *; do case $f in *.br | *.gz) ;; *) printf '  %8d  %s\n' "$(stat -c %s "$f")" "$f" ;; esac; done)

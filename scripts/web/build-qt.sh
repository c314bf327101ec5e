#!/usr/bin/env bash
# Builds a static Qt for the browser (wasm-emscripten, one thread) from
# Debian's own qt6-base source with Debian's emscripten, once, into a cache
# outside the tree, and prints its prefix.
#
# The cache entry is named by the Qt version and a key over what decides the
# result: the qt6-base source version, the emscripten and binaryen versions,
# the configure options below. While the key holds, a rerun prints the prefix
# of the entry already built and does nothing else.
#
# Only what the program needs is built: Qt Core, Gui, Widgets and Test, the
# wasm platform plugin (which paints widgets through WebGL, so OpenGL ES 2 stays
# on), Qt's bundled zlib, libpng, freetype, harfbuzz and pcre2, optimised for
# size, and without the widgets, dialogs and formats the program never shows.
# Qt's host tools (moc, rcc, uic) are the build machine's Qt of the same version
# (the run role of scripts/setup.sh).
#
# Usage: scripts/web/build-qt.sh      (prints the prefix on stdout)
# Environment: KENMEI_CACHE (default ~/.cache/kenmei), JOBS (default 2).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${KENMEI_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kenmei}
jobs=${JOBS:-2}

log() { echo "build-qt-web: $*" >&2; }

# The source apt-get would fetch: its version, from the package lists alone.
dsc=$(apt-get source --print-uris qt6-base 2>/dev/null | awk '$2 ~ /\.dsc$/ { print $2; exit }')
if [ -z "$dsc" ]; then
    log "apt finds no source of qt6-base; run scripts/setup.sh web first"
    exit 1
fi
srcversion=${dsc#qt6-base_}
srcversion=${srcversion%.dsc}
qtversion=${srcversion%%+*}
qtversion=${qtversion%%-*}

hostqt=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null || true)
if [ "${hostqt%%+*}" != "$qtversion" ]; then
    log "the host Qt tools ($hostqt) are not Qt $qtversion; both must be the same version"
    exit 1
fi

# shellcheck source=scripts/web/emsdk.sh
. "$here/emsdk.sh"

options=(
    -DCMAKE_BUILD_TYPE=Release
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_QMAKE_TARGET_MKSPEC=wasm-emscripten
    -DBUILD_SHARED_LIBS=OFF
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_thread=OFF -DFEATURE_optimize_size=ON
    -DFEATURE_opengles2=ON
    -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_xml=OFF
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_testlib=ON
    -DFEATURE_icu=OFF -DFEATURE_glib=OFF -DFEATURE_zstd=OFF -DFEATURE_pkg_config=OFF
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_doubleconversion=OFF
    # Widgets, dialogs and text formats the program never shows.
    -DFEATURE_filedialog=OFF -DFEATURE_fontdialog=OFF -DFEATURE_colordialog=OFF
    -DFEATURE_inputdialog=OFF -DFEATURE_progressdialog=OFF -DFEATURE_errormessage=OFF
    -DFEATURE_wizard=OFF -DFEATURE_mdiarea=OFF -DFEATURE_calendarwidget=OFF
    -DFEATURE_dial=OFF -DFEATURE_lcdnumber=OFF -DFEATURE_undoview=OFF
    -DFEATURE_columnview=OFF -DFEATURE_datawidgetmapper=OFF -DFEATURE_keysequenceedit=OFF
    -DFEATURE_splashscreen=OFF -DFEATURE_commandlinkbutton=OFF -DFEATURE_graphicsview=OFF
    -DFEATURE_fontcombobox=OFF -DFEATURE_tablewidget=OFF -DFEATURE_treewidget=OFF
    -DFEATURE_syntaxhighlighter=OFF
    -DFEATURE_textodfwriter=OFF -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF
    -DFEATURE_pdf=OFF
)
key_inputs() {
    echo "qt6-base $srcversion"
    dpkg-query -W -f='${Package} ${Version}\n' emscripten binaryen
    echo "layout 1"
    printf '%s\n' "${options[@]}"
}
key=$(key_inputs | sha256sum | cut -c1-12)
prefix=$cache/qt-$qtversion-wasm-$key

if [ -f "$prefix/.kenmei-key" ]; then
    echo "$prefix"
    exit 0
fi

work=$cache/qt-$qtversion-wasm-$key.build
buildlog=$work/build.log
rm -rf "$work" "$prefix"
mkdir -p "$work"
log "building Qt $qtversion for the browser into $prefix (log: $buildlog); this takes about 15 CPU-minutes"
start=$(date +%s)

(
    cd "$work"
    apt-get source qt6-base >"$buildlog" 2>&1
) || {
    tail -n 20 "$buildlog" >&2
    exit 1
}
src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)

export PKG_CONFIG_LIBDIR=/nonexistent PKG_CONFIG_PATH=
log "configuring"
if ! cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$EMSCRIPTEN_TOOLCHAIN" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" >>"$buildlog" 2>&1; then
    tail -n 40 "$buildlog" >&2
    exit 1
fi

log "compiling with $jobs jobs"
if ! nice -n 19 cmake --build "$work/build" -j "$jobs" 2>&1 | tee -a "$buildlog" |
    awk 'NR % 250 == 0 { print "build-qt-web: " $1; fflush() }' >&2; then
    grep -n -m 5 -B 2 -A 20 'FAILED\|error:' "$buildlog" >&2 || tail -n 40 "$buildlog" >&2
    exit 1
fi
cmake --install "$work/build" >>"$buildlog" 2>&1

# The licences of Qt and of its third-party code, to pass on with the page.
(
    cd "$src"
    {
        find LICENSES -type f
        echo .cmake.conf
        find src -name qt_attribution.json -printf '%h\n' | while read -r dir; do
            echo "$dir/qt_attribution.json"
            find "$dir" -maxdepth 2 -type f \( -iname '*licen[cs]e*' -o -iname 'copying*' \)
        done
    } | tar -cf - --no-recursion -T -
) | (mkdir -p "$prefix/share/kenmei-qt-legal" && tar -xf - -C "$prefix/share/kenmei-qt-legal")

end=$(date +%s)
echo "wall seconds $((end - start))" >"$prefix/.kenmei-build-time"
times >>"$prefix/.kenmei-build-time"
cp "$buildlog" "$prefix/.kenmei-build.log"
rm -rf "$work"
key_inputs >"$prefix/.kenmei-key"
log "done in $(((end - start) / 60)) min: $(du -sh "$prefix" | cut -f1)"
echo "$prefix"

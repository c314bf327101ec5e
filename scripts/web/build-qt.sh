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
# Environment: KENMEI_CACHE (default ~/.cache/kenmei), JOBS (default 2),
# KENMEI_PREBUILT (a folder of prebuilt entries as ENTRY.tar.xz, made with
# `tar --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner -C CACHE -cf - ENTRY | xz -6`).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
kind=wasm

log() { echo "build-qt-web: $*" >&2; }

# shellcheck source=scripts/qt-build-lib.sh
. "$top/scripts/qt-build-lib.sh"
qt_source_version
case $qtversion in
6.4.*) ;;
*)
    log "the browser build is made with Debian 12's Qt 6.4 and emscripten; this source is Qt $qtversion"
    exit 1
    ;;
esac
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
    "${qt_program_modules[@]}"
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
qt_cached_or_exit
qt_build "for the browser (about 15 CPU-minutes)" "" "$EMSCRIPTEN_TOOLCHAIN" "${options[@]}"

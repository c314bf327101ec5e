#!/usr/bin/env bash
# Builds a static Qt for 64-bit Windows (x86_64-w64-mingw32) from Debian's own
# qt6-base source, once, into a cache outside the tree, and prints its prefix.
#
# The cache entry is named by the Qt version and a key over what decides the
# result: the qt6-base source version, the mingw compiler and runtime versions,
# the configure options below, the toolchain file and the patches. While the key holds, a
# rerun prints the prefix of the entry already built and does nothing else.
#
# Only what the program needs is built: Qt Core, Gui, Widgets and Test, the
# windows platform plugin and the windowsvista style, with Qt's bundled zlib,
# libpng, freetype, harfbuzz and pcre2; no OpenGL, D-Bus, SQL, network, ICU,
# tests or examples. Qt's host tools (moc, rcc, uic) are the build machine's
# Qt of the same version (the run role of scripts/setup.sh).
#
# Usage: scripts/windows/build-qt.sh      (prints the prefix on stdout)
# Environment: KENMEI_CACHE (default ~/.cache/kenmei), JOBS (default 2),
# KENMEI_PREBUILT (a folder of prebuilt entries as ENTRY.tar.xz, made with
# `tar --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner -C CACHE -cf - ENTRY | xz -6`).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
toolchain=$top/cmake/mingw-w64-x86_64.cmake
patches=$here/qt-patches
triplet=x86_64-w64-mingw32
kind=mingw

log() { echo "build-qt: $*" >&2; }

# shellcheck source=scripts/windows/qt-build-lib.sh
. "$here/qt-build-lib.sh"
qt_source_version

# How Qt is configured (besides the toolchain, the source and the prefix).
options=(
    -DCMAKE_BUILD_TYPE=Release
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++
    -DBUILD_SHARED_LIBS=OFF
    -DFEATURE_static_runtime=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    # With OpenGL off, Qt 6.4 still turns dynamicgl on unless OpenGL is given
    # as "no", and the windows plugin then does not compile.
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF
    # The DirectWrite font database is only built with direct2d, which needs
    # the wintab headers that Debian's source leaves out (as does tabletevent).
    -DFEATURE_directwrite3=OFF -DFEATURE_direct2d=OFF -DFEATURE_tabletevent=OFF
    "${qt_program_modules[@]}"
)
key_inputs() {
    echo "qt6-base $srcversion"
    echo "compiler $("$triplet-g++-posix" -dumpfullversion)"
    dpkg-query -W -f='${Package} ${Version}\n' \
        g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
    echo "layout 1"
    sha256sum "$toolchain" | awk '{ print $1 }'
    printf '%s\n' "${options[@]}"
    if [ -d "$patches" ]; then
        find "$patches" -type f -name '*.patch' | LC_ALL=C sort | xargs -r cat | sha256sum | awk '{ print $1 }'
    fi
}
qt_cached_or_exit
qt_build "for Windows (about 60 CPU-minutes, 35 minutes on 2 quiet cores)" "$patches" "$toolchain" "${options[@]}"

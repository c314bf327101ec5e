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
# Environment: KENMEI_CACHE (default ~/.cache/kenmei), JOBS (default 2).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
toolchain=$top/cmake/mingw-w64-x86_64.cmake
patches=$here/qt-patches
cache=${KENMEI_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kenmei}
jobs=${JOBS:-2}
triplet=x86_64-w64-mingw32

log() { echo "build-qt: $*" >&2; }

# The source apt-get would fetch: its version, from the package lists alone.
dsc=$(apt-get source --print-uris qt6-base 2>/dev/null | awk '$2 ~ /\.dsc$/ { print $2; exit }')
if [ -z "$dsc" ]; then
    log "apt finds no source of qt6-base; run scripts/setup.sh windows first"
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
    -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_xml=OFF
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_testlib=ON
    -DFEATURE_icu=OFF -DFEATURE_glib=OFF -DFEATURE_zstd=OFF -DFEATURE_pkg_config=OFF
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_doubleconversion=OFF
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
key=$(key_inputs | sha256sum | cut -c1-12)
prefix=$cache/qt-$qtversion-mingw-$key

if [ -f "$prefix/.kenmei-key" ]; then
    echo "$prefix"
    exit 0
fi

work=$cache/qt-$qtversion-mingw-$key.build
buildlog=$work/build.log
rm -rf "$work" "$prefix"
mkdir -p "$work"
log "building Qt $qtversion for Windows into $prefix (log: $buildlog); this takes about 60 CPU-minutes (35 minutes on 2 quiet cores)"
start=$(date +%s)

(
    cd "$work"
    apt-get source qt6-base >"$buildlog" 2>&1
) || {
    tail -n 20 "$buildlog" >&2
    exit 1
}
src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
if [ -d "$patches" ]; then
    for p in $(find "$patches" -type f -name '*.patch' | LC_ALL=C sort); do
        log "applying $(basename "$p")"
        patch -d "$src" -p1 --batch <"$p" >>"$buildlog"
    done
fi

# Nothing from the build machine's pkg-config: every library is Qt's bundled one.
export PKG_CONFIG_LIBDIR=/nonexistent PKG_CONFIG_PATH=
log "configuring"
if ! cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" >>"$buildlog" 2>&1; then
    tail -n 40 "$buildlog" >&2
    exit 1
fi

# A line now and then on the terminal (a step of Ninja's in every 250), the rest in the log.
log "compiling with $jobs jobs"
if ! nice -n 19 cmake --build "$work/build" -j "$jobs" 2>&1 | tee -a "$buildlog" |
    awk 'NR % 250 == 0 { print "build-qt: " $1; fflush() }' >&2; then
    grep -n -m 5 -B 2 -A 20 'FAILED\|error:' "$buildlog" >&2 || tail -n 40 "$buildlog" >&2
    exit 1
fi
cmake --install "$work/build" >>"$buildlog" 2>&1

# What the licences of Qt and of its third-party code need to be passed on with
# a program that links Qt statically: the licence texts and the attribution
# files with the licence files next to them (scripts/windows/qt_notices.py
# reads them).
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
# The wall time, then the CPU time (user, system) of this script and, on the
# second line, of everything it ran. Not in a pipe: a subshell counts none.
echo "wall seconds $((end - start))" >"$prefix/.kenmei-build-time"
times >>"$prefix/.kenmei-build-time"
cp "$buildlog" "$prefix/.kenmei-build.log"
rm -rf "$work"
# Written last: its presence marks the entry complete.
key_inputs >"$prefix/.kenmei-key"
log "done in $(((end - start) / 60)) min: $(du -sh "$prefix" | cut -f1)"
echo "$prefix"

# Sourced by the script that builds a Qt of its own from Debian's qt6-base
# source (scripts/windows/build-qt.sh): each entry of
# the cache ~/.cache/kenmei is one Qt, named by its version, its kind and a key
# over what decides the result, and complete once its .kenmei-key is written.
# The sourcing script sets `kind` (mingw) and defines log().

cache=${KENMEI_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kenmei}
jobs=${JOBS:-2}

# What every Qt of the program's leaves out or brings along, in the order the
# builds' keys were first taken: no D-Bus, SQL, network, XML, printing,
# concurrency, ICU, GLib, zstd, pkg-config, JPEG, GIF or ICO; Qt Test; Qt's
# bundled zlib, libpng, FreeType, HarfBuzz, PCRE2 and double-conversion.
qt_program_modules=(
    -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_xml=OFF
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_testlib=ON
    -DFEATURE_icu=OFF -DFEATURE_glib=OFF -DFEATURE_zstd=OFF -DFEATURE_pkg_config=OFF
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_doubleconversion=OFF
)

# Sets srcversion and qtversion from the source apt-get would fetch, and checks
# that the host tools (moc, rcc, uic) are the same Qt.
qt_source_version() {
    local dsc hostqt
    dsc=$(apt-get source --print-uris qt6-base 2>/dev/null | awk '$2 ~ /\.dsc$/ { print $2; exit }')
    if [ -z "$dsc" ]; then
        log "apt finds no source of qt6-base; run scripts/setup.sh with this build's role first"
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
}

# Sets prefix from the key inputs that key_inputs prints. Where that entry is
# complete, or a prebuilt entry of the same name (made by the same script
# elsewhere, CI's cache) lies in KENMEI_PREBUILT, prints the prefix and exits.
qt_cached_or_exit() {
    local key archive
    key=$(key_inputs | sha256sum | cut -c1-12)
    prefix=$cache/qt-$qtversion-$kind-$key
    if [ -f "$prefix/.kenmei-key" ]; then
        echo "$prefix"
        exit 0
    fi
    archive=${KENMEI_PREBUILT:-}/$(basename "$prefix").tar.xz
    if [ -n "${KENMEI_PREBUILT:-}" ] && [ -f "$archive" ]; then
        log "unpacking the prebuilt $(basename "$archive")"
        mkdir -p "$cache"
        if tar -xJf "$archive" -C "$cache" && [ -f "$prefix/.kenmei-key" ]; then
            echo "$prefix"
            exit 0
        fi
        log "the prebuilt entry is incomplete; building"
        rm -rf "$prefix"
    fi
}

# Fetches and unpacks the source into a fresh work folder: sets work, buildlog
# and src, and applies the patches of the folder $1, if any.
qt_fetch_source() {
    local patches=${1:-} p
    work=$prefix.build
    buildlog=$work/build.log
    rm -rf "$work" "$prefix"
    mkdir -p "$work"
    (cd "$work" && apt-get source qt6-base >"$buildlog" 2>&1) || {
        tail -n 20 "$buildlog" >&2
        exit 1
    }
    src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
    if [ -n "$patches" ] && [ -d "$patches" ]; then
        for p in $(find "$patches" -type f -name '*.patch' | LC_ALL=C sort); do
            log "applying $(basename "$p")"
            patch -d "$src" -p1 --batch <"$p" >>"$buildlog"
        done
    fi
}

# Configures with the toolchain file $1 and the options after it, compiles
# and installs into the prefix; a line now and then on the terminal (a step
# of Ninja's in every 250), the rest in the log.
qt_configure_compile_install() {
    local toolchain=$1
    shift
    # Nothing from the build machine's pkg-config: every library is Qt's bundled one.
    export PKG_CONFIG_LIBDIR=/nonexistent PKG_CONFIG_PATH=
    log "configuring"
    if ! cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >>"$buildlog" 2>&1; then
        tail -n 40 "$buildlog" >&2
        exit 1
    fi
    log "compiling with $jobs jobs"
    if ! nice -n 19 cmake --build "$work/build" -j "$jobs" 2>&1 | tee -a "$buildlog" |
        awk -v who="$(basename "$0")" 'NR % 250 == 0 { print who ": " $1; fflush() }' >&2; then
        grep -n -m 5 -B 2 -A 20 'FAILED\|error:' "$buildlog" >&2 || tail -n 40 "$buildlog" >&2
        exit 1
    fi
    cmake --install "$work/build" >>"$buildlog" 2>&1
}

# What the licences of Qt and of its third-party code need to be passed on
# with a program that links Qt statically: the licence texts and the
# attribution files with the licence files next to them
# (scripts/windows/qt_notices.py reads them).
qt_keep_legal() {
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
}

# Builds the entry: fetches the source (with the patches of the folder $2, if
# any), configures with the toolchain file $3 and the options after it,
# compiles, installs, keeps the legal files and the build's times and log,
# and marks the entry complete (the key file is written last). $1 says what
# is built, for the log. Prints the prefix.
qt_build() {
    local what=$1 patches=$2 toolchain=$3 start end
    shift 3
    qt_fetch_source "$patches"
    log "building Qt $qtversion $what into $prefix (log: $buildlog)"
    start=$(date +%s)
    qt_configure_compile_install "$toolchain" "$@"
    qt_keep_legal
    end=$(date +%s)
    # The wall time, then the CPU time (user, system) of this shell and, on
    # the second line, of everything it ran. Not in a pipe: a subshell counts none.
    echo "wall seconds $((end - start))" >"$prefix/.kenmei-build-time"
    times >>"$prefix/.kenmei-build-time"
    cp "$buildlog" "$prefix/.kenmei-build.log"
    rm -rf "$work"
    key_inputs >"$prefix/.kenmei-key"
    log "done in $(((end - start) / 60)) min: $(du -sh "$prefix" | cut -f1)"
    echo "$prefix"
}

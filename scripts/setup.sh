#!/usr/bin/env bash
# Installs the Debian packages that Kenmei needs for one role:
#   run            building and running the program (make run; the default)
#   test           the above, plus what the tests need (make test)
#   package        the above run role, plus what building the .deb needs (make package)
#   package-check  the package role, plus a fresh Debian to install it into and
#                  an X server to start it in (make package-check)
#   windows        cross-building the Windows program and its installer, and
#                  testing them under Wine (make windows, make windows-test):
#                  the mingw compiler, Wine, NSIS, and a deb-src entry so that
#                  apt-get source can fetch Debian's qt6-base to build Qt from
#   web            building the program for the browser and playing it in
#                  Chromium and Firefox (make web, make web-test): emscripten,
#                  brotli, fontTools for the page's faces, rsvg-convert for its
#                  home-screen icons, Chromium, Firefox ESR and a DevTools
#                  client; part of the test role
# Does nothing when every package is already there; uses sudo when not root.
#
# Usage: scripts/setup.sh [run|test|package|package-check|windows|web]
set -euo pipefail

role=${1:-run}

run=(
    build-essential cmake make pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    fontconfig
)
# Building the .deb (dpkg-buildpackage with debhelper).
package=(
    debhelper
)
test=(
    # Python runs the font generator and reads the X11 tests' screen dumps.
    python3
    # The font generator's sources, for the test that reruns it.
    python3-fonttools fonts-noto-cjk
    # The real program in a real X server, with and without a window manager
    # (x11-apps for xwd, qt6ct for a dark desktop palette; imagemagick's
    # import for the screen pictures the Wayland test keeps for a person).
    xvfb xdotool x11-utils x11-apps openbox qt6ct strace imagemagick
    # The Wayland compositors of the desktops nested in Xvfb (weston, KDE
    # Plasma's KWin with its Breeze title bars, GNOME's mutter), their X
    # server for X11 programs, and Qt's wayland platform; xauth for the
    # cookie of KWin's XWayland.
    weston kwin-wayland kwin-style-breeze mutter xwayland qt6-wayland xauth
    # What a screen reader sees: a D-Bus session, the accessibility bus and
    # registry, an AT-SPI client, and Qt's private headers to switch Qt's
    # accessibility on in the offscreen tests.
    dbus at-spi2-core python3-pyatspi libglib2.0-bin qt6-base-private-dev
    # What a blind player hears: GNOME's screen reader Orca, speaking through
    # speech-dispatcher and espeak-ng (75 MB with what they pull in).
    orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
    # The validators of the menu entry, the metadata and the package.
    desktop-file-utils appstream lintian
    # GoogleTest's sources, for the tests that run without Qt (the pictures).
    googletest
    "${package[@]}"
)
package_check=(
    debootstrap
    xvfb xdotool x11-utils
)

# The Windows build: Qt's host tools come from the run role's Qt (same version),
# the Windows Qt is built from Debian's own qt6-base source (dpkg-dev unpacks
# it), the program and the installer are cross-built, then run under Wine in
# an X server.
windows=(
    g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
    ninja-build dpkg-dev xz-utils
    nsis zip unzip
    # Wine with its own fonts (Tahoma and the like), as Windows has its own.
    wine wine64 fonts-wine
    xvfb xdotool x11-utils x11-apps python3
)

# Adds a deb-src entry beside each deb entry of the apt sources, once, so that
# apt-get source finds the Debian source packages in the same archive.
add_source_entries() {
    if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return 1
    fi
    local out=/etc/apt/sources.list.d/kenmei-deb-src
    local tmp
    tmp=$(mktemp)
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] || continue
        # deb822: every stanza of type deb, again with type deb-src.
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             /(^|\n)Types:[^\n]*deb([ \t\n]|$)/ {
                 sub(/(^|\n)Types:[^\n]*/, "Types: deb-src"); sub(/^\n/, ""); print }' "$f" >>"$tmp"
    done
    if [ -s "$tmp" ]; then
        "${sudo[@]}" install -m 644 "$tmp" "$out.sources"
    fi
    : >"$tmp"
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -e "$f" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$tmp"
    done
    if [ -s "$tmp" ]; then
        "${sudo[@]}" install -m 644 "$tmp" "$out.list"
    fi
    rm -f "$tmp"
    return 0
}

# The program for the browser, built with Debian's emscripten (no Qt), its
# faces cut down and compressed with fontTools and brotli, the picture
# operations' tests on GoogleTest's sources; the page is played
# in Chromium, driven from Python.
web=(
    emscripten binaryen ninja-build brotli python3-fonttools python3-brotli googletest
    chromium python3 python3-websocket python3-pil
    # The home-screen icons drawn from the SVG icon; the second browser, its
    # accessibility tree read over AT-SPI from a window on an X server of the
    # test's own, on a D-Bus session and accessibility bus of its own.
    librsvg2-bin firefox-esr
    xvfb xdotool dbus at-spi2-core python3-pyatspi libglib2.0-bin
)

case $role in
run) packages=("${run[@]}") ;;
test) packages=("${run[@]}" "${test[@]}" "${web[@]}") ;;
package) packages=("${run[@]}" "${package[@]}") ;;
package-check) packages=("${run[@]}" "${package[@]}" "${package_check[@]}") ;;
windows) packages=("${run[@]}" "${windows[@]}") ;;
web) packages=("${run[@]}" "${web[@]}") ;;
*)
    echo "usage: scripts/setup.sh [run|test|package|package-check|windows|web]" >&2
    exit 2
    ;;
esac

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

update=no
if [ "$role" = windows ] && add_source_entries; then
    update=yes
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    if [ $update = yes ]; then
        "${sudo[@]}" apt-get update
    fi
    exit 0
fi

echo "Installing missing Debian packages: ${missing[*]}"
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"

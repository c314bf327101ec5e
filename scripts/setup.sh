#!/usr/bin/env bash
# Installs the Debian packages that Kenmei needs for one role:
#   run            building and running the program (make run; the default)
#   test           the above, plus what the tests need (make test)
#   package        the above run role, plus what building the .deb needs (make package)
#   package-check  the package role, plus a fresh Debian to install it into and
#                  an X server to start it in (make package-check)
# Does nothing when every package is already there; uses sudo when not root.
#
# Usage: scripts/setup.sh [run|test|package|package-check]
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
    # (x11-apps for xwd, qt6ct for a dark desktop palette).
    xvfb xdotool x11-utils x11-apps openbox qt6ct strace
    # A Wayland compositor nested in Xvfb, its X server for X11 programs,
    # and Qt's wayland platform.
    weston xwayland qt6-wayland
    # What a screen reader sees: a D-Bus session, the accessibility bus and
    # registry, an AT-SPI client, and Qt's private headers to switch Qt's
    # accessibility on in the offscreen tests.
    dbus at-spi2-core python3-pyatspi libglib2.0-bin qt6-base-private-dev
    # The validators of the menu entry, the metadata and the package.
    desktop-file-utils appstream lintian
    "${package[@]}"
)
package_check=(
    debootstrap
    xvfb xdotool x11-utils
)

case $role in
run) packages=("${run[@]}") ;;
test) packages=("${run[@]}" "${test[@]}") ;;
package) packages=("${run[@]}" "${package[@]}") ;;
package-check) packages=("${run[@]}" "${package[@]}" "${package_check[@]}") ;;
*)
    echo "usage: scripts/setup.sh [run|test|package|package-check]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing Debian packages: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"

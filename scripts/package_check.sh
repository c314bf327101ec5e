#!/usr/bin/env bash
# Installs the Debian package into a fresh Debian and starts it there, as a
# user who has nothing but the package would:
#   1. debootstrap makes a minimal Debian (the release of this machine, or
#      SUITE) in a temporary folder;
#   2. apt installs the .deb there, with exactly the dependencies it declares,
#      plus an X server and the tools to look at it (xvfb, xdotool, x11-utils);
#   3. kenmei starts from the menu entry's command under Xvfb, and the check
#      waits until its window appears and has the class the entry names.
# Needs root (chroot, mounts) and the Debian mirror; takes a few minutes.
#
# Usage: scripts/package_check.sh PACKAGE.deb [SUITE [MIRROR]]
set -euo pipefail

deb=$(realpath "${1:?usage: package_check.sh PACKAGE.deb [SUITE [MIRROR]]}")
suite=${2:-$(. /etc/os-release && echo "$VERSION_CODENAME")}
mirror=${3:-http://deb.debian.org/debian}

[ "$(id -u)" = 0 ] || {
    echo "package_check.sh needs root (debootstrap, chroot)" >&2
    exit 1
}

root=$(mktemp -d "${TMPDIR:-/tmp}/kenmei-package-check.XXXXXX")
cleanup() {
    umount "$root/proc" 2>/dev/null || true
    rm -rf --one-file-system "$root"
}
trap cleanup EXIT

echo "== debootstrap $suite into $root"
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$root.debootstrap.log" 2>&1 || {
    tail -n 30 "$root.debootstrap.log"
    exit 1
}
rm -f "$root.debootstrap.log"
mount -t proc proc "$root/proc"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"

in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}

echo "== apt install $(basename "$deb")"
in_root apt-get update -q
in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" xvfb xdotool x11-utils

echo "== start kenmei under Xvfb"
in_root bash -euo pipefail -c '
    entry=$(ls /usr/share/applications/*.desktop)
    command=$(sed -n "s/^Exec=//p" "$entry")
    wanted_class=$(sed -n "s/^StartupWMClass=//p" "$entry")
    icon=$(sed -n "s/^Icon=//p" "$entry")
    ls /usr/share/icons/hicolor/*/apps/"$icon".* >/dev/null
    echo "menu entry $entry: Exec=$command, StartupWMClass=$wanted_class, Icon=$icon"

    Xvfb :7 -screen 0 1280x1024x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
    xvfb=$!
    export DISPLAY=:7
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    # A login shell has /usr/games in its PATH, as the desktop has.
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
    mkdir -m 700 -p /tmp/runtime
    XDG_RUNTIME_DIR=/tmp/runtime $command >/tmp/kenmei.log 2>&1 &
    program=$!
    win=
    for _ in $(seq 300); do
        win=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | head -n1) && [ -n "$win" ] && break
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$win" ]; then
        echo "FAIL: the window of kenmei did not appear"
        cat /tmp/kenmei.log
        exit 1
    fi
    xprop -id "$win" WM_CLASS _NET_WM_NAME
    class=$(xprop -id "$win" WM_CLASS | sed -n "s/.*\", \"\(.*\)\"$/\1/p")
    [ "$class" = "$wanted_class" ] || { echo "FAIL: window class $class, entry says $wanted_class"; exit 1; }
    kill "$program" "$xvfb"
    echo "PASS: kenmei from the package opened its window in a fresh Debian"
'

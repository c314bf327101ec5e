#!/usr/bin/env bash
# Runs a command in a virtual X server of its own (Xvfb, one 1280 x 1024
# screen, no window manager), on a display number that Xvfb picks, with Qt
# set to the X11 platform, an empty runtime folder and no session bus. Ends
# the server afterwards and exits with the command's status.
#
# Usage: scripts/with_xvfb.sh COMMAND [ARGUMENT...]
# Exit status 77 (skipped) where Xvfb is not installed.
set -uo pipefail

[ $# -gt 0 ] || {
    echo "usage: with_xvfb.sh COMMAND [ARGUMENT...]" >&2
    exit 2
}
command -v Xvfb >/dev/null || {
    echo "SKIPPED: Xvfb is not installed (Debian package xvfb)"
    exit 77
}

work=$(mktemp -d "${TMPDIR:-/tmp}/kenmei-xvfb.XXXXXX")
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

exec {dispfd}>"$work/display"
Xvfb -displayfd "$dispfd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec {dispfd}>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
[ -s "$work/display" ] || {
    echo "Xvfb did not start: $(head -c 500 "$work/xvfb.log")" >&2
    exit 1
}
mkdir -m 700 "$work/runtime"
DISPLAY=":$(head -n1 "$work/display")" XDG_RUNTIME_DIR="$work/runtime" \
    DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 "$@"

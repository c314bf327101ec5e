#!/usr/bin/env bash
# Runs kenmei_screenshot in a virtual X server of its own (Xvfb, no window
# manager) and writes the picture of the window to OUTPUT.png.
#
# Usage: take_screenshot.sh KENMEI_SCREENSHOT OUTPUT.png [SEED [TICKS]]
set -euo pipefail

tool=${1:?usage: take_screenshot.sh KENMEI_SCREENSHOT OUTPUT.png [SEED [TICKS]]}
shift
command -v Xvfb >/dev/null || {
    echo "Xvfb is not installed (Debian package xvfb)" >&2
    exit 77
}

work=$(mktemp -d "${TMPDIR:-/tmp}/kenmei-screenshot.XXXXXX")
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

exec {dispfd}>"$work/display"
Xvfb -displayfd "$dispfd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec {dispfd}>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || {
    echo "Xvfb did not start: $(head -c 500 "$work/xvfb.log")" >&2
    exit 1
}
mkdir -m 700 "$work/runtime"
env DISPLAY=":$(head -n1 "$work/display")" XDG_RUNTIME_DIR="$work/runtime" \
    DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 "$tool" "$@"

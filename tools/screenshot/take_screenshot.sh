#!/usr/bin/env bash
# Runs kenmei_screenshot in a virtual X server of its own (Xvfb, no window
# manager, started as the X11 tests start theirs) and writes the picture of
# the window to OUTPUT.png.
#
# Usage: take_screenshot.sh KENMEI_SCREENSHOT OUTPUT.png [SEED [TICKS]]
# Exit status 77 (skipped) where Xvfb is not installed.
set -uo pipefail

tool=${1:?usage: take_screenshot.sh KENMEI_SCREENSHOT OUTPUT.png [SEED [TICKS]]}
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/kenmei-screenshot.XXXXXX")
. "$(dirname "$0")/../../tests/x11_lib.sh"
command -v Xvfb >/dev/null || skip "Xvfb is not installed (Debian package xvfb)"

start_xvfb 1280x1024
mkdir -m 700 "$work/runtime"
env LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb \
    "${spawn[@]}" "$tool" "$@" &
prog_pid=$!
kill_on_exit+=("$prog_pid")
wait_exit 120 || fail "$tool did not end within 120 s"
exit "$status"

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
# shellcheck source=../../scripts/harness/x11.sh
. "$(dirname "$0")/../../scripts/harness/x11.sh"
command -v Xvfb >/dev/null || skip "Xvfb is not installed (Debian package xvfb)"

start_xvfb 1280x1024
mkdir -m 700 "$work/runtime"
start_program env LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS=disabled: \
    QT_QPA_PLATFORM=xcb "$tool" "$@"
wait_exit 120 || fail "$tool did not end within 120 s: $(program_log)"
# What the tool printed, as if it had run in the caller's terminal.
cat "$work/program.log"
exit "$status"

#!/usr/bin/env bash
# Starts the real program in a real X server (Xvfb) and checks that the class
# of its main window (WM_CLASS, which X11 taskbars match against desktop
# entries) is the StartupWMClass of its menu entry.
#
# Usage: x11_window_class.sh PROGRAM FILE.desktop
# Exit status 77 (skipped) where Xvfb, xdotool or xprop cannot be had.
set -uo pipefail

prog=${1:?usage: x11_window_class.sh PROGRAM FILE.desktop}
entry=${2:?}

work=$(mktemp -d "${TMPDIR:-/tmp}/kenmei-class.XXXXXX")
# shellcheck source=../scripts/harness/x11.sh
. "$(dirname "$0")/../scripts/harness/x11.sh"
for tool in Xvfb xdotool xprop; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (Debian packages xvfb, xdotool, x11-utils)"
done

start_xvfb 1280x1024
mkdir -m 700 "$work/runtime"
start_program env LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb \
    "$prog"
win=$(poll 60 main_window) || fail "the main window did not appear: $(program_log)"

# WM_CLASS(STRING) = "instance", "class"
class=$(in_time xprop -id "$win" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
echo "window class: $class; StartupWMClass: $wanted"
[ -n "$class" ] || fail "the window has no class: $(in_time xprop -id "$win" WM_CLASS)"
[ "$class" = "$wanted" ] || fail "the window's class $class is not the entry's StartupWMClass $wanted"
echo PASS

#!/usr/bin/env bash
# Starts the real program in a real X server (Xvfb, through
# scripts/with_xvfb.sh) and checks that the class of its main window
# (WM_CLASS, which X11 taskbars match against desktop entries) is the
# StartupWMClass of its menu entry.
#
# Usage: x11_window_class.sh PROGRAM FILE.desktop
# Exit status 77 (skipped) where Xvfb, xdotool or xprop cannot be had.
set -uo pipefail

prog=${1:?usage: x11_window_class.sh PROGRAM FILE.desktop}
entry=${2:?}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in Xvfb xdotool xprop; do
    command -v "$tool" >/dev/null || {
        echo "SKIPPED: $tool is not installed (Debian packages xvfb, xdotool, x11-utils)"
        exit 77
    }
done
if [ -z "${KENMEI_IN_XVFB:-}" ]; then
    KENMEI_IN_XVFB=1 exec "$(dirname "$0")/../scripts/with_xvfb.sh" "$0" "$@"
fi

log=$(mktemp "${TMPDIR:-/tmp}/kenmei-class.XXXXXX")
"$prog" >"$log" 2>&1 &
prog_pid=$!
trap 'kill "$prog_pid" 2>/dev/null; wait 2>/dev/null; rm -f "$log"' EXIT

win=
for _ in $(seq 600); do
    win=$(xdotool search --onlyvisible --pid "$prog_pid" 2>/dev/null | head -n1)
    [ -n "$win" ] && break
    kill -0 "$prog_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$win" ] || fail "the main window did not appear: $(head -c 2000 "$log")"

# WM_CLASS(STRING) = "instance", "class"
class=$(xprop -id "$win" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
echo "window class: $class; StartupWMClass: $wanted"
[ -n "$class" ] || fail "the window has no class: $(xprop -id "$win" WM_CLASS)"
[ "$class" = "$wanted" ] || fail "the window's class $class is not the entry's StartupWMClass $wanted"
echo PASS

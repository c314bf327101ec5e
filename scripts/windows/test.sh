#!/usr/bin/env bash
# Tests the Windows build (scripts/windows/build.sh) under Wine, in an X server
# of its own (Xvfb, no window manager), with a fresh Wine prefix that sees none
# of the machine's fonts:
#   - the quiz's tests, built for Windows, pass;
#   - kenmei.exe needs no DLL beyond Windows' own and carries the program's icon;
#   - the program's window has an outer size of 913 x 665; the choice list's
#     Japanese texts are drawn in the bundled face, the instructions and the
#     status fields show; B starts a game and the silhouette moves; a wrong
#     answer brings the box "Kenmei" with its text ending in "でした", Enter
#     closes it and the game goes on; Alt+X ends the program with exit code 0;
#   - the installer installs silently (/S) for the user, its Start-menu entry
#     starts the program, and the uninstaller takes away every file it put
#     there and its registry key;
#   - the zip holds kenmei.exe as built and its licences.
# Each part is a file of its own in scripts/windows/test/: exe.sh, play.sh,
# installer.sh, zip.sh.
#
# Usage: scripts/windows/test.sh [BUILD_DIR]      (default build-windows)
#        scripts/windows/test.sh --native PROGRAM  (the window checks only, on
#                                                  a Linux build, to compare)
set -uo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
native=
if [ "${1:-}" = --native ]; then
    native=$(realpath "${2:?usage: test.sh --native PROGRAM}")
else
    build=$(realpath "${1:-build-windows}")
fi
shots="$top/scripts/windows/shots.py"

work=$(mktemp -d "${TMPDIR:-/tmp}/kenmei-windows.XXXXXX")
# shellcheck source=../harness/x11.sh
. "$top/scripts/harness/x11.sh"
# shellcheck source=wine_lib.sh
. "$top/scripts/windows/wine_lib.sh"
trap wine_cleanup EXIT
for part in exe play installer zip; do
    # shellcheck source=/dev/null
    . "$top/scripts/windows/test/$part.sh"
done

for tool in Xvfb xdotool xwininfo xprop xwd python3; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh windows installs it)"
done
export LC_ALL=C.UTF-8 # xdotool matches the Japanese caption as UTF-8

start_xvfb 1280x1024
note "Xvfb on $DISPLAY"

if [ -n "$native" ]; then
    start_program env QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: "$native"
    test_play
    note "PASS (native)"
    exit 0
fi

wine_prefix
test_exe
start_program wine "$build/kenmei.exe"
test_play
test_installer
test_zip
note "PASS"

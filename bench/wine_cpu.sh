#!/usr/bin/env bash
# The CPU the Windows program takes under Wine against the Linux program, each
# in an Xvfb of its own with no window manager (one run each):
#   start-up  from the start until the main window is on the screen, then 1 s
#   play      10 s of a game (100 ticks) after B
# For each: the program's own CPU, the X server's, and under Wine that of
# Wine's helpers (wineserver and the other Windows processes of the prefix).
# The Wine prefix is made first and its session started, so that the start-up
# counts the program and not the making of the prefix.
#
# Usage: bench/wine_cpu.sh WINDOWS_EXE LINUX_PROGRAM
# (for example build-windows/kenmei.exe build/kenmei; needs the windows role's
# packages, scripts/setup.sh windows)
set -uo pipefail

exe=$(realpath "${1:?usage: wine_cpu.sh WINDOWS_EXE LINUX_PROGRAM}")
native=$(realpath "${2:?usage: wine_cpu.sh WINDOWS_EXE LINUX_PROGRAM}")
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kenmei-winecpu.XXXXXX")
# shellcheck source=../scripts/harness/x11.sh
. "$top/scripts/harness/x11.sh"
# shellcheck source=../scripts/windows/wine_lib.sh
. "$top/scripts/windows/wine_lib.sh"
trap wine_cleanup EXIT
export LC_ALL=C.UTF-8
hz=$(getconf CLK_TCK)

# cpu PID...: the user and system time of the processes so far, in ms.
cpu() {
    local pid total=0 t
    for pid in "$@"; do
        t=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo 0)
        total=$((total + t))
    done
    echo $((total * 1000 / hz))
}
# Wine's own processes in this prefix, besides the program.
wine_helpers() {
    local pid
    for pid in $(pgrep -f 'wineserver|\.exe' 2>/dev/null); do
        [ "$pid" = "$prog_pid" ] && continue
        tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "WINEPREFIX=$work/prefix" && echo "$pid"
    done
}

# measure NAME CMD...: one run; prints a row of the table.
measure() {
    local name=$1
    shift
    start_xvfb 1280x1024
    local xvfb=${kill_on_exit[${#kill_on_exit[@]} - 1]}
    local helpers=()
    if [ "$name" = wine ]; then
        timeout 300 wineboot -i >/dev/null 2>&1
        # The session: explorer and services, as a desktop has them running.
        timeout 60 wine cmd /c exit 0 >/dev/null 2>&1
    fi
    local x0 h0
    x0=$(cpu "$xvfb")
    start_program "$@"
    [ "$name" = wine ] && mapfile -t helpers < <(wine_helpers)
    h0=$(cpu "${helpers[@]}")
    win=$(poll 90 main_window) || fail "$name: no window"
    sleep 1
    local s_prog s_x s_h
    s_prog=$(cpu "$prog_pid")
    s_x=$(($(cpu "$xvfb") - x0))
    s_h=$(($(cpu "${helpers[@]}") - h0))
    xdo mousemove --window "$win" 300 200
    xdo windowfocus --sync "$win"
    local p1 x1 h1
    p1=$(cpu "$prog_pid")
    x1=$(cpu "$xvfb")
    h1=$(cpu "${helpers[@]}")
    xdo key b
    sleep 10
    local g_prog g_x g_h
    g_prog=$(($(cpu "$prog_pid") - p1))
    g_x=$(($(cpu "$xvfb") - x1))
    g_h=$(($(cpu "${helpers[@]}") - h1))
    xdo key alt+x
    wait_exit 30 || fail "$name: did not end on Alt+X"
    printf '| %-6s | %6d | %6d | %6d | %6d | %6d | %6d |\n' "$name" "$s_prog" "$s_x" "$s_h" "$g_prog" "$g_x" "$g_h"
    echo "$s_prog $g_prog" >"$work/$name.cpu"
}

echo "CPU in ms; start-up until the window shows, plus 1 s; play: 10 s of a game"
echo "| run    | start: program | X server | Wine helpers | play: program | X server | Wine helpers |"
echo "|---|---|---|---|---|---|---|"
measure linux env QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: "$native"
wine_env
measure wine wine "$exe"
read -r ls lg <"$work/linux.cpu"
read -r ws wg <"$work/wine.cpu"
awk -v ls="$ls" -v lg="$lg" -v ws="$ws" -v wg="$wg" 'BEGIN {
    printf "program under Wine against Linux: start-up %.1fx, play %.1fx\n", ws / (ls ? ls : 1), wg / (lg ? lg : 1) }'

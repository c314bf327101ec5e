# Shared by the scripts that run the real program on a real X server (the
# tests, the screenshot tool, the Windows program's test and benchmark): an
# Xvfb of their own, optionally a window manager, the program with its log,
# polling with deadlines, XTest input with time limits, pixel counts and the
# window's rectangles from the layout tool. Source it after setting `work` to
# an empty temporary folder.
# shellcheck shell=bash

harness=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

skip() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
note() { echo "-- $*"; }

# Every process the test starts goes through `spawn`: it runs in a session
# and process group of its own, which the end of the test kills whole (a
# program under strace with its tracer), and with the parent-death signal set,
# so that it dies with this shell also when the shell is killed outright
# (CTest's timeout), which runs no trap. Use it as the command's prefix in a
# simple command run in the background, never through a function: the child
# must be this shell's own. The group's id goes into `kill_on_exit`.
spawn=(setsid setpriv --pdeathsig KILL)
kill_on_exit=()
# in_time COMMAND...: one step with a deadline of its own.
in_time() { timeout -k 5 20 "$@"; }
x11_cleanup() {
    local group left
    for group in "${kill_on_exit[@]}"; do
        kill -TERM -- "-$group" 2>/dev/null || kill -TERM "$group" 2>/dev/null
    done
    for _ in $(seq 50); do
        left=
        for group in "${kill_on_exit[@]}"; do
            kill -0 -- "-$group" 2>/dev/null || kill -0 "$group" 2>/dev/null && left=yes
        done
        [ -z "$left" ] && break
        sleep 0.1
    done
    for group in "${kill_on_exit[@]}"; do
        kill -KILL -- "-$group" 2>/dev/null || kill -KILL "$group" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$work"
}
trap x11_cleanup EXIT
# A signal ends the test through its EXIT trap.
trap 'exit 143' TERM
trap 'exit 130' INT

# start_xvfb WIDTHxHEIGHT: an X server on a display number it picks itself
# (xvfb.sh); sets DISPLAY.
start_xvfb() {
    local size=$1
    rm -f "$work/display.$size"
    mkfifo "$work/display.$size"
    "${spawn[@]}" "$harness/xvfb.sh" - "$size" >"$work/display.$size" 2>"$work/xvfb.$size.log" &
    kill_on_exit+=("$!")
    DISPLAY=
    read -r DISPLAY <"$work/display.$size"
    [ -n "$DISPLAY" ] || fail "Xvfb did not start: $(head -c 500 "$work/xvfb.$size.log")"
    export DISPLAY
}

# start_openbox: the window manager on DISPLAY, once it has taken the screen.
start_openbox() {
    "${spawn[@]}" openbox --sm-disable --config-file /dev/null >"$work/openbox.log" 2>&1 &
    kill_on_exit+=("$!")
    for _ in $(seq 100); do
        in_time xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    fail "openbox did not start: $(head -c 500 "$work/openbox.log")"
}

# poll SECONDS CMD...: runs CMD until it prints something, at most SECONDS;
# echoes what it printed. Gives up early when `prog_pid` has ended.
poll() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds)) out
    while :; do
        out=$("$@" 2>/dev/null)
        if [ -n "$out" ]; then
            echo "$out"
            return 0
        fi
        [ -n "${prog_pid:-}" ] && ! kill -0 "$prog_pid" 2>/dev/null && return 1
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.05
    done
}

# xdotool with a deadline: --sync waits for the server without one.
xdo() { in_time xdotool "$@" || fail "xdotool $* failed or timed out"; }

main_window() { in_time xdotool search --onlyvisible --name '^都道府県のシルエットを見てどこか答える$' | head -n1; }
# The message boxes carry the application title.
boxes() { in_time xdotool search --onlyvisible --name '^Kenmei$'; }
no_box() { [ -z "$(boxes)" ] && echo none; }
# focus_is WINDOW: prints "yes" while WINDOW has the input focus.
focus_is() { [ "$(in_time xdotool getwindowfocus)" = "$1" ] && echo yes; }

# start_program CMD...: the program (CMD, which may begin with `env`) in the
# background through `spawn`, its output in $work/program.log; sets prog_pid.
start_program() {
    "${spawn[@]}" "$@" >"$work/program.log" 2>&1 &
    prog_pid=$!
    kill_on_exit+=("$prog_pid")
}
program_log() {
    echo "---- program output"
    head -c 4000 "$work/program.log"
}

# wait_exit SECONDS: waits for `prog_pid` to end; sets `status` to its exit
# status. Not in a subshell: only this shell can wait for its children.
wait_exit() {
    local pid=$prog_pid
    status=
    for _ in $(seq $(($1 * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            status=$?
            prog_pid=
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# close_box BOX KEY: KEY to the box, which must then go.
close_box() {
    local box=$1 key=$2
    xdo windowfocus --sync "$box"
    xdo key "$key"
    poll 20 no_box >/dev/null || fail "the box did not close on $key"
}

# shot WINDOW FILE: the window's pixels as the X server has them (xwd).
shot() { in_time xwd -silent -id "$1" >"$2" || fail "xwd of window $1 failed"; }
# pixels FILE X Y W H CONDITION: how many pixels of the rectangle meet the
# condition (pixels.py); fails where the rectangle leaves the picture.
# pixels FILE size: "width height".
pixels() { python3 "$harness/pixels.py" "$@" || fail "cannot count pixels: $*"; }

# rect NAME [CLIENT_HEIGHT]: "x y w h" of one of the window's rectangles (see
# layout.sh) at that client height, or at the layout's own.
rect() { "$harness/layout.sh" "$@" || fail "no rectangle $1 from the layout tool"; }
# center "X Y W H": "x y" of the rectangle's middle.
center() {
    local x y w h
    read -r x y w h <<<"$1"
    echo $((x + w / 2)) $((y + h / 2))
}

# geometry WINDOW: "x y width height" of its client area on the screen.
geometry() {
    in_time xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print x, y, w, h}'
}
# frame_extents WINDOW: "left right top bottom" as the window manager gives them.
frame_extents() {
    in_time xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p'
}

# choice_brings_box INDEX: clicks a choice and waits for the reveal box; echoes
# the box's window. `click_choice` clicks the choice (the caller may have its
# own). A click that comes while the
# program is still finishing the previous question can find the choice still
# marked and is lost, as it would be for a quick player, so the click is
# repeated: a click on the marked choice raises nothing, and one on the main
# window while a box is up is ignored.
choice_brings_box() {
    local box
    for _ in $(seq 15); do
        click_choice "$@"
        if box=$(poll 2 boxes); then
            [ "$(wc -l <<<"$box")" = 1 ] || fail "more than one box is up: $box"
            echo "$box"
            return 0
        fi
    done
    return 1
}

# Keys go to the window that holds the input focus; with no window manager the
# test gives it the focus, as a window manager would on a click. Needs `win`.
key_main() {
    xdo mousemove --window "$win" 300 200
    xdo windowfocus --sync "$win"
    xdo key "$@"
}
# click_choice INDEX: a click in the middle of the choice with that item
# index, where the layout puts it at the window's client height now.
click_choice() {
    local height at
    read -r _ _ _ height <<<"$(geometry "$win")"
    at=$(rect "Choice$1" "$height") || fail "no place for choice $1"
    # shellcheck disable=SC2046
    xdo mousemove --window "$win" $(center "$at") click 1
}

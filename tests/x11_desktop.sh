#!/usr/bin/env bash
# The real program on a real desktop: Xvfb with a real window manager
# (openbox), checked from outside through X properties, geometry, screenshots
# and exit codes.
#   - the framed window measures 913 x 665 once the window manager has framed
#     it, and its frame stands centred on the screen;
#   - the message box: a close box and no maximise or resize, asked for
#     without minimise too, its frame centred on the screen;
#   - however the reveal box is closed (a click on OK, Escape, Space, Enter,
#     Alt+F4, the title bar's close box), Enter and Space afterwards change
#     nothing, the game goes on, and Tab then Enter quits it with exit code 0;
#   - the buttons on the bottom bar carry the desktop's colours, not the
#     window's aqua;
#   - on a 1024 x 600 screen, and at scale factor 2 on 1280 x 1024, the window
#     stays on the screen and its bottom bar can be used, also once the
#     silhouette view has pushed the contents below the window's edge;
#   - under a dark desktop palette (qt6ct "darker") the texts on the green
#     grounds are dark;
#   - with no X server to talk to, one line on standard error and exit code 1.
#
# Usage: x11_desktop.sh PROGRAM
# Exit status 77 (skipped) where Xvfb, xdotool, xprop, xwd, openbox, qt6ct or
# python3 is missing.
set -uo pipefail

prog=${1:?usage: x11_desktop.sh PROGRAM}
work=$(mktemp -d "${TMPDIR:-/tmp}/kenmei-desktop.XXXXXX")
# shellcheck source=../scripts/harness/x11.sh
. "$(dirname "$0")/../scripts/harness/x11.sh"

for tool in Xvfb xdotool xwininfo xprop xwd openbox qt6ct python3; do
    command -v "$tool" >/dev/null ||
        skip "$tool is not installed (Debian packages xvfb, xdotool, x11-utils, x11-apps, openbox, qt6ct; see scripts/setup.sh)"
done
[ -x "$prog" ] || fail "no program at $prog"
export LC_ALL=C.UTF-8

# dump FILE: the main window's pixels as the X server has them.
dump() { shot "$win" "$1"; }

home="$work/home"
mkdir -p "$home/runtime" "$home/config"
chmod 700 "$home/runtime"
# open_window [VAR=VALUE...]: the program in an empty home; sets prog_pid
# and, once it shows, win.
open_window() {
    start_program env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" LANG=C.UTF-8 LC_ALL=C.UTF-8 \
        HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
        DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb \
        ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} ${UBSAN_OPTIONS:+UBSAN_OPTIONS=$UBSAN_OPTIONS} \
        ${LSAN_OPTIONS:+LSAN_OPTIONS=$LSAN_OPTIONS} \
        "$@" "$prog"
    win=$(poll 60 main_window) || {
        program_log
        fail "the main window did not appear"
    }
}
# The window's client area once the window manager has framed it and the
# program has sized it: sets cx cy cw ch and fl fr ft fb.
framed_geometry() {
    local want_w=$1 want_h=$2 extents
    for _ in $(seq 100); do
        extents=$(frame_extents "$win")
        if [ -n "$extents" ]; then
            read -r fl fr ft fb <<<"$extents"
            read -r cx cy cw ch <<<"$(geometry "$win")"
            [ $((cw + fl + fr)) = "$want_w" ] && [ $((ch + ft + fb)) = "$want_h" ] && return 0
        fi
        sleep 0.1
    done
    fail "framed window is $((cw + fl + fr)) x $((ch + ft + fb)) (frame $extents), not $want_w x $want_h"
}
# Clicks the unlabelled choice (top-left cell of the list above the bottom
# bar) until the reveal box comes; echoes the box. Coordinates are logical
# pixels times `scale`.
scale=1
click_client() {
    xdo mousemove --window "$win" $(($1 * scale)) $(($2 * scale)) click 1
}
# The unlabelled choice, in the top-left cell of the list above the bottom bar.
# shellcheck disable=SC2046
click_choice() { click_client $(center "$(rect Choice0 $((ch / scale)))"); }
# Waits until the box has the input focus, which the window manager gives it.
box_has_focus() {
    poll 10 focus_is "$1" >/dev/null || fail "the box did not get the focus"
}
# Enter closes the box, which has the focus; the window gets the focus back.
enter_closes() {
    box_has_focus "$1"
    xdo key Return
    poll 20 no_box >/dev/null || fail "the box did not close on Enter"
    main_has_focus
}
# Waits until the main window has the input focus back from the box.
main_has_focus() {
    poll 10 focus_is "$win" >/dev/null || fail "the window did not get the focus back"
}
# keys_then_box WHAT: with the focus back in the main window, Enter and Space
# must do nothing. The program takes them before the click that follows, so
# the next wrong choice must still bring a box: echoes it. Fails with WHAT
# where the program ended.
keys_then_box() {
    local box
    main_has_focus
    xdo key Return
    xdo key space
    box=$(choice_brings_box) || {
        program_log >&2
        kill -0 "$prog_pid" 2>/dev/null || fail "$1"
        fail "after $1: a wrong choice brought no reveal box"
    }
    echo "$box"
}
expect_exit() {
    wait_exit 30 || fail "the program did not end after $1"
    [ "$status" = 0 ] || {
        program_log
        fail "exit code $status after $1"
    }
}

# ---- A 1280 x 1024 screen with openbox ----
start_xvfb 1280x1024
start_openbox
note "openbox on $DISPLAY"
open_window
framed_geometry 913 665
[ $((cx - fl)) = 183 ] && [ $((cy - ft)) = 179 ] ||
    fail "frame at $((cx - fl)),$((cy - ft)), not centred at 183,179"
note "framed window 913 x 665 at 183,179 (frame $fl $fr $ft $fb, client $cw x $ch)"

# The two buttons on the bottom bar: the desktop's light face over most of
# each, their dark captions, and no aqua; looked at until the window has been
# painted at its framed size.
desktop_buttons() {
    local button bx by bw bh face ink tinted
    dump "$work/light.xwd" || return 1
    for button in ButtonBegin ButtonClose; do
        read -r bx by bw bh <<<"$(rect "$button" "$ch")"
        face=$(pixels "$work/light.xwd" "$bx" "$by" "$bw" "$bh" 'min(r, g, b) > 200 and max(r, g, b) - min(r, g, b) < 16')
        ink=$(pixels "$work/light.xwd" "$bx" "$by" "$bw" "$bh" 'max(r, g, b) < 100')
        tinted=$(pixels "$work/light.xwd" "$bx" "$by" "$bw" "$bh" 'r < 60 and g > 120 and abs(g - b) < 30')
        if [ "$face" -lt $((bw * bh / 2)) ] || [ "$ink" -lt 10 ] || [ "$tinted" != 0 ]; then
            echo "the button at $bx on the bottom bar has $face face, $ink caption and $tinted aqua-tinted pixels" >"$work/buttons.why"
            return 1
        fi
    done
    echo yes
}
poll 20 desktop_buttons >/dev/null || fail "$(cat "$work/buttons.why")"
note "the buttons carry the desktop's colours"

# B once the window manager has given the window the focus.
main_has_focus
xdo key b
box=$(choice_brings_box) || {
    program_log
    fail "B and a wrong choice brought no reveal box"
}
first=yes
for way in ok Escape space Return alt+F4 closebox; do
    # Each box is framed, then centred on the screen with its frame.
    extents=$(poll 10 frame_extents "$box") || fail "the box was not framed"
    read -r bl br bt bb <<<"$extents"
    for _ in $(seq 50); do
        read -r bx by bw bh <<<"$(geometry "$box")"
        fw=$((bw + bl + br)) fh=$((bh + bt + bb))
        [ $((bx - bl)) = $(((1280 - fw) / 2)) ] && [ $((by - bt)) = $(((1024 - fh) / 2)) ] && break
        sleep 0.1
    done
    [ $((bx - bl)) = $(((1280 - fw) / 2)) ] && [ $((by - bt)) = $(((1024 - fh) / 2)) ] ||
        fail "box frame ${fw}x$fh at $((bx - bl)),$((by - bt)), not centred on the screen"
    if [ $first = yes ]; then
        first=no
        actions=$(in_time xprop -id "$box" _NET_WM_ALLOWED_ACTIONS)
        grep -q _NET_WM_ACTION_CLOSE <<<"$actions" || fail "the box cannot be closed: $actions"
        grep -qE '_NET_WM_ACTION_(MAXIMIZE|RESIZE)' <<<"$actions" && fail "the box can be maximised or resized: $actions"
        # Motif hints: functions without minimise (8) or maximise (16).
        functions=$(in_time xprop -id "$box" _MOTIF_WM_HINTS | sed -n 's/.* = [^,]*, \([^,]*\),.*/\1/p')
        [ -n "$functions" ] && [ $((functions & 24)) = 0 ] || fail "the box asks for minimise or maximise: $functions"
        note "box: frame ${fw}x$fh centred, close box only asked for ($actions)"
    fi
    case $way in
    ok) xdo mousemove --window "$box" $((bw / 2)) $((bh - 20)) click 1 ;;
    closebox) xdo mousemove $((bx + bw - 8)) $((by - bt / 2)) click 1 ;;
    *)
        box_has_focus "$box"
        xdo key "$way"
        ;;
    esac
    poll 20 no_box >/dev/null || fail "the box did not close on $way"
    box=$(keys_then_box "Enter or Space after a box closed by $way ended the program") || exit 1
    note "box closed by $way: Enter and Space changed nothing, the game went on"
done
# Then Tab finds the quit button and Enter presses it.
enter_closes "$box"
xdo key Tab
xdo key Return
expect_exit "Tab and Enter"
note "Tab then Enter quit the game with exit code 0"

# ---- A dark desktop palette ----
{
    mkdir -p "$home/config/qt6ct"
    printf '[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\ncustom_palette=true\nstyle=Fusion\n' \
        >"$home/config/qt6ct/qt6ct.conf"
    open_window QT_QPA_PLATFORMTHEME=qt6ct
    framed_geometry 913 665
    read -r _ ly _ _ <<<"$(rect RadioGroupKenmei "$ch")"
    read -r c1x c1y c1w c1h <<<"$(rect Choice1 "$ch")"
    # The list's caption (170 x 16 at the first column's left), the text of
    # choice 1 (right of its radio mark) and the three status fields: dark
    # text on its green ground, no light text; looked at again for a while,
    # until the window has settled.
    dark_texts() {
        local area ax ay aw ah light dark ground
        dump "$work/dark.xwd" || return 1
        for area in "$c1x $ly 170 16" "$((c1x + 20)) $c1y $((c1w - 25)) $c1h" \
            "$(rect LabelAtari "$ch")" "$(rect LabelTen "$ch")" "$(rect LabelLimit "$ch")"; do
            read -r ax ay aw ah <<<"$area"
            light=$(pixels "$work/dark.xwd" "$ax" "$ay" "$aw" "$ah" 'r > 180 and b > 180')
            dark=$(pixels "$work/dark.xwd" "$ax" "$ay" "$aw" "$ah" 'g < 160')
            ground=$(pixels "$work/dark.xwd" "$ax" "$ay" "$aw" "$ah" 'g > 230 and r < 150 and b < 150')
            if [ "$light" != 0 ] || [ "$dark" -le 5 ] || [ "$ground" -lt $((aw * ah / 3)) ]; then
                echo "the text at $area has $light light and $dark dark pixels on $ground of green" >"$work/dark.why"
                return 1
            fi
        done
        echo yes
    }
    poll 10 dark_texts >/dev/null || fail "under a dark palette $(cat "$work/dark.why")"
    main_has_focus
    xdo key x
    expect_exit "X under a dark palette"
    note "dark palette: the texts on the green grounds are dark"
}

# ---- A screen lower than the window: 1024 x 600 ----
start_xvfb 1024x600
start_openbox
open_window
framed_geometry 913 600
[ $((cx - fl)) -ge 0 ] && [ $((cy - ft)) = 0 ] || fail "frame at $((cx - fl)),$((cy - ft)) on a 1024 x 600 screen"
note "1024 x 600: framed window 913 x 600 at $((cx - fl)),$((cy - ft))"
main_has_focus
xdo key b
for question in $(seq 7); do # the view goes 10 pixels lower at every question
    box=$(choice_brings_box) || fail "question $question brought no box on the small screen"
    enter_closes "$box"
done
# shellcheck disable=SC2046
click_client $(center "$(rect ButtonClose "$ch")")
expect_exit "a click on the quit button of a 1024 x 600 screen"
note "1024 x 600: the quit button could be clicked after seven questions"

# ---- Scale factor 2 on 1280 x 1024 ----
start_xvfb 1280x1024
start_openbox
open_window QT_SCALE_FACTOR=2
poll 20 frame_extents "$win" >/dev/null || fail "at scale 2 the window manager did not frame the window"
# The framed window on the screen, once the program has fitted it to its frame.
on_screen() {
    local fl fr ft fb cx cy cw ch
    read -r fl fr ft fb <<<"$(frame_extents "$win")"
    read -r cx cy cw ch <<<"$(geometry "$win")"
    [ -n "$fb" ] && [ -n "$ch" ] && [ $((cx - fl)) -ge 0 ] && [ $((cy - ft)) -ge 0 ] &&
        [ $((cx + cw + fr)) -le 1280 ] && [ $((cy + ch + fb)) -le 1024 ] && echo yes
}
if ! poll 20 on_screen >/dev/null; then
    read -r fl fr ft fb <<<"$(frame_extents "$win")"
    read -r cx cy cw ch <<<"$(geometry "$win")"
    fail "at scale 2 the framed window $((cw + fl + fr))x$((ch + ft + fb)) at $((cx - fl)),$((cy - ft)) leaves the screen"
fi
read -r fl fr ft fb <<<"$(frame_extents "$win")"
read -r cx cy cw ch <<<"$(geometry "$win")"
scale=2
# shellcheck disable=SC2046
click_client $(center "$(rect ButtonBegin $((ch / 2)))")
box=$(choice_brings_box) || fail "at scale 2 the start button did not start a game"
enter_closes "$box"
xdo key x
expect_exit "X at scale 2"
note "scale 2: the window stays on the screen and its start button works"

# ---- No X server ----
# A display that cannot exist: a socket of the test's own that nothing listens
# on. Where libxcb takes a socket's path for a display, the program finds it
# refusing; where it does not, the name is no display at all. Either way it
# can reach no X server of the machine, as a display number could (X servers
# also listen on abstract sockets, which no file shows).
nodisplay="$work/no-x-server"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$nodisplay" ||
    fail "cannot make the socket $nodisplay"
setpriv --pdeathsig KILL timeout -k 5 60 \
    env -i PATH=/usr/bin:/bin DISPLAY="$nodisplay" QT_QPA_PLATFORM=xcb HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
    ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} "$prog" >"$work/nodisplay.out" 2>"$work/nodisplay.err"
status=$?
[ "$status" = 1 ] || fail "without an X server the exit code is $status, not 1: $(head -c 1000 "$work/nodisplay.err")"
[ "$(wc -l <"$work/nodisplay.err")" = 1 ] && grep -q '^kenmei: ' "$work/nodisplay.err" &&
    grep -qF "$nodisplay" "$work/nodisplay.err" ||
    fail "without an X server standard error says: $(head -c 1000 "$work/nodisplay.err")"
note "no X server: exit 1, $(cat "$work/nodisplay.err")"
echo "PASS"

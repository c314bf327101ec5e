# The Windows program's test, its second part: the program's window as it
# plays (its size, the texts in the bundled faces, a game, the boxes, Alt+X).
# Also run on a Linux build to compare (test.sh --native). Sourced by
# scripts/windows/test.sh.
# shellcheck shell=bash

# silhouette_at SHOT: the left and top of what differs from the window before
# the game (the silhouette view) above the choice list, or nothing.
silhouette_at() {
    local box
    box=$(python3 "$shots" changed "$work/before.xwd" "$1" 0 0 "$width" "$list_top")
    [ "$box" != none ] && cut -d' ' -f1,2 <<<"$box"
}
# moved_from "X Y": shoots the window until the silhouette stands elsewhere
# than at X, Y; echoes where it stands then.
moved_from() {
    local deadline=$((SECONDS + 20)) at
    while [ $SECONDS -lt $deadline ]; do
        shot "$win" "$work/now.xwd"
        at=$(silhouette_at "$work/now.xwd")
        if [ -n "$at" ] && [ "$at" != "$1" ]; then
            echo "$at"
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# ticking: the seconds field (below where the boxes come up) changes within 10 s.
ticking() {
    local deadline=$((SECONDS + 10))
    shot "$win" "$work/tick0.xwd"
    while [ $SECONDS -lt $deadline ]; do
        sleep 0.2
        shot "$win" "$work/tick1.xwd"
        # shellcheck disable=SC2046
        [ "$(python3 "$shots" changed "$work/tick0.xwd" "$work/tick1.xwd" $(rect LabelLimit "$height"))" != none ] && return 0
    done
    return 1
}

# settled_text BOX: the box's text as shots.py reads it, once two readings
# 0.3 s apart agree: Wine may show the box before its label has its final
# size and place.
settled_text() {
    local deadline=$((SECONDS + 10)) last="" now
    while :; do
        shot "$1" "$work/box.xwd"
        now=$(python3 "$shots" text "$work/box.xwd")
        if [ "$now" = "$last" ] || [ $SECONDS -ge $deadline ]; then
            echo "$now"
            return 0
        fi
        last=$now
        sleep 0.3
    done
}

# test_play: the checks on the running program (prog_pid).
test_play() {
    win=$(poll 90 main_window) || {
        program_log
        fail "the main window did not appear"
    }
    width=$(xwininfo -id "$win" | awk '/^  Width:/ {print $2}')
    height=$(xwininfo -id "$win" | awk '/^  Height:/ {print $2}')
    # The window fixes its outer size, 913 x 665: the client area is what the
    # frame leaves (Wine draws no side borders and a 23-pixel title bar, and
    # leaves 913 x 642), never more, and never less than the layout's own.
    local client_w client_h
    read -r _ _ client_w client_h <<<"$(rect Client)"
    [ "$width" -ge "$client_w" ] && [ "$width" -le 913 ] && [ "$height" -ge "$client_h" ] && [ "$height" -le 665 ] ||
        fail "client area is $width x $height, not what a frame around 913 x 665 leaves"
    note "main window $win: client area $width x $height inside an outer 913 x 665"
    read -r _ list_top _ _ <<<"$(rect RadioGroupKenmei "$height")"

    # The window as it first shows: texts in the bundled faces. The first
    # paint may come a moment after the window is mapped.
    local verdict deadline=$((SECONDS + 20))
    while :; do
        shot "$win" "$work/before.xwd"
        verdict=$(python3 "$shots" choices "$work/before.xwd")
        [ "${verdict%% *}" = ok ] && break
        [ $SECONDS -lt $deadline ] || fail "choice list: $verdict"
        sleep 0.2
    done
    note "choice list drawn in a Japanese face: $verdict"
    # The instructions in red bold over the cyan ground, right of the map.
    local red back_x back_y
    read -r back_x back_y _ _ <<<"$(rect LabelBack "$height")"
    red=$(pixels "$work/before.xwd" "$back_x" "$back_y" $((width - back_x)) $((list_top - back_y)) 'r > 200 and g < 90 and b < 90') ||
        fail "the instructions could not be counted"
    [ "$red" -gt 2000 ] || fail "the instructions show $red red pixels"
    # The status fields: the caption of the seconds field (light green ground).
    local status_ink
    # shellcheck disable=SC2046
    status_ink=$(pixels "$work/before.xwd" $(rect LabelLimit "$height") 'g < 100') ||
        fail "the seconds field could not be counted"
    [ "$status_ink" -gt 30 ] || fail "the seconds field shows no text ($status_ink dark pixels)"
    note "instructions ($red red pixels) and status fields show"

    # B starts a game: the silhouette shows and moves to the right.
    key_main b
    local first second
    first=$(moved_from none) || fail "B showed no silhouette"
    second=$(moved_from "$first") || fail "the silhouette stands still at $first"
    [ "${second#* }" = "${first#* }" ] && [ "${second%% *}" -gt "${first%% *}" ] ||
        fail "the silhouette went from $first to $second, not to the right"
    note "B started a game; the silhouette moved from $first to $second"

    # Wrong answers (the unlabelled choice): the box "Kenmei" names the right
    # prefecture, "… でした"; Enter closes it and the game goes on.
    local question box tails=() texts=()
    for question in 1 2; do
        box=$(choice_brings_box 0) || {
            program_log
            fail "question $question: a click on the unlabelled choice brought no box titled Kenmei"
        }
        read -r left _ right _ tail <<<"$(settled_text "$box")"
        [ -n "${tail:-}" ] || fail "the box of question $question shows no text"
        # "NN", the name (11 half-width cells) and " でした": some 100 pixels at 12 pixels an em.
        [ $((right - left)) -gt 80 ] || fail "the box's text is $((right - left)) pixels wide"
        tails+=("$tail")
        texts+=("$((right - left))")
        close_box "$box" Return
        ticking || fail "after the box of question $question the seconds field stands still: the game did not go on"
    done
    [ "${tails[0]}" = "${tails[1]}" ] ||
        fail "the two boxes' texts end differently, not both in でした (${texts[*]} pixels wide, tails ${tails[*]})"
    note "two boxes titled Kenmei, texts ${texts[*]} pixels wide ending alike (でした), closed by Enter; the game went on"

    # Alt+X ends the program with exit code 0.
    key_main alt+x
    wait_exit 30 || fail "the program did not end on Alt+X"
    if [ "$status" != 0 ]; then
        program_log
        fail "exit code $status after Alt+X"
    fi
    note "Alt+X ended the program with exit code 0"
}


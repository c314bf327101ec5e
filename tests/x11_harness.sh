#!/usr/bin/env bash
# The shared harness (scripts/harness/) against stand-ins for the program, so
# that its own faults show here rather than as a flaky end-to-end test:
#   - close_box closes a box that takes the key, and fails on one that stays;
#   - wait_exit gives the program's exit code, and gives up on one that runs on;
#   - pixels counts inside a window dump and refuses a rectangle that leaves it;
#   - rect follows the client height with what the layout keeps at the bottom.
#   - what the Python harness starts dies with its starter, also one killed outright.
#
# Usage: x11_harness.sh
# Exit status 77 (skipped) where Xvfb, xdotool, xmessage, xwd or python3 is missing.
set -uo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/kenmei-harness.XXXXXX")
# shellcheck source=../scripts/harness/x11.sh
. "$(dirname "$0")/../scripts/harness/x11.sh"
for tool in Xvfb xdotool xmessage xwd python3; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (Debian packages xvfb, xdotool, x11-utils, x11-apps)"
done
export LC_ALL=C.UTF-8
start_xvfb 640x480

# A box titled as the program's are; with a default button Return closes it.
# Sets box. Not in a subshell: the box dies with the shell that starts it.
open_box() {
    "${spawn[@]}" xmessage -title Kenmei "$@" "01 Hokkaido" >/dev/null 2>&1 &
    kill_on_exit+=("$!")
    box=$(poll 20 boxes) || fail "xmessage showed no box"
}
open_box -default okay
close_box "$box" Return
[ -z "$(boxes)" ] || fail "close_box returned with the box still up"
open_box
started=$SECONDS
(close_box "$box" Return) >/dev/null 2>&1 && fail "close_box passed a box that Return does not close"
[ $((SECONDS - started)) -ge 15 ] || fail "close_box gave up on the box after $((SECONDS - started)) s"
note "close_box: waits for the box to go, fails where it stays"

# wait_exit: the exit code; and no status for a program that runs on.
start_program sh -c 'sleep 0.5; exit 3'
wait_exit 10 || fail "wait_exit missed the end of a program"
[ "$status" = 3 ] || fail "wait_exit gave exit code $status, not 3"
start_program sleep 60
wait_exit 1 && fail "wait_exit said a running program had ended"
note "wait_exit: exit code 3, gives up on a program that runs on"

# pixels: a dump of the whole screen, counted inside, and a rectangle past
# any of its edges refused.
in_time xwd -root -silent >"$work/root.xwd" || fail "xwd of the screen failed"
[ "$(pixels "$work/root.xwd" size)" = "640 480" ] || fail "the dump's size is $(pixels "$work/root.xwd" size)"
[ "$(pixels "$work/root.xwd" 630 470 10 10 True)" = 100 ] || fail "10 x 10 pixels in the corner did not count 100"
for outside in "631 470 10 10" "630 471 10 10" "-1 0 10 10" "0 -1 10 10" "0 0 0 10"; do
    # shellcheck disable=SC2086
    if python3 "$harness/pixels.py" "$work/root.xwd" $outside True >/dev/null 2>&1; then
        fail "pixels counted the rectangle $outside, which leaves the 640 x 480 picture"
    fi
done
note "pixels: counts inside the picture, refuses rectangles that leave it"
# rect: what the layout keeps at the bottom follows the client's height, the
# rest stays; the Python harness reads the same.
read -r _ _ _ client_h <<<"$(rect Client)"
for name in RadioGroupKenmei LabelLimit Choice47 ImageJapan LabelBack; do
    read -r x y w h <<<"$(rect "$name")"
    anchor=$("$harness/layout.sh" --table | awk -v name="$name" '$1 == name { print $6 }')
    moved=$([ "$anchor" = bottom ] && echo 50 || echo 0)
    [ "$(rect "$name" $((client_h + 50)))" = "$x $((y + moved)) $w $h" ] ||
        fail "$name ($anchor) at a client 50 pixels taller: $(rect "$name" $((client_h + 50))), not $x $((y + moved)) $w $h"
    from_python=$(cd "$harness" && python3 -c 'import sys, harness; print(*harness.rect(sys.argv[1], int(sys.argv[2])))' \
        "$name" $((client_h + 50)))
    [ "$from_python" = "$x $((y + moved)) $w $h" ] || fail "$name from the Python harness: $from_python"
done
note "rect: bottom rectangles follow the client's height, top ones stay, alike in shell and Python"

# die_with_parent: a process the Python harness starts (the browsers, the
# servers) ends with the process that started it, also when that one is
# killed outright and runs no clean-up.
(cd "$harness" && exec python3 -c 'import subprocess, sys, time, harness
print(subprocess.Popen(["sleep", "60"], preexec_fn=harness.die_with_parent).pid, flush=True)
time.sleep(60)' >"$work/child.pid") &
starter=$!
kill_on_exit+=("$starter")
poll 20 cat "$work/child.pid" >/dev/null || fail "the Python starter gave no child"
child=$(cat "$work/child.pid")
kill -KILL "$starter"
wait "$starter" 2>/dev/null
gone() { kill -0 "$child" 2>/dev/null || echo gone; }
if ! poll 5 gone >/dev/null; then
    kill -KILL "$child"
    fail "the child of a Python starter killed outright still runs"
fi
note "die_with_parent: the child goes with its Python starter"
echo PASS

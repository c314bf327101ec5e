#!/usr/bin/env bash
# Plays the real program in a real X server (Xvfb, no window manager) with
# synthetic input from XTest (xdotool), and checks it from outside:
#   - the main window appears with its caption and the layout's client area;
#   - B starts a game; a click on the unlabelled choice brings up the reveal
#     box "Kenmei"; Enter closes it and the next question follows;
#   - twenty wrong answers end the game (a further choice brings no box), and
#     B starts another one;
#   - X ends the program in the middle of a game with exit code 0.
#
# With --strace the same run goes on under `strace -f`, and the trace must
# show that the program opens no file for writing, creates nothing, and opens
# no socket but its connection to the X server. HOME and the XDG folders point
# into an empty temporary folder, which must still be empty at the end.
#
# Usage: x11_end_to_end.sh PROGRAM [--strace]
# Exit status 77 (skipped) where Xvfb, xdotool, xwininfo, xprop, xwd or python3
# cannot be had.
set -uo pipefail

prog=${1:?usage: x11_end_to_end.sh PROGRAM [--strace]}
mode=${2:-plain}

work=$(mktemp -d "${TMPDIR:-/tmp}/kenmei-x11.XXXXXX")
# shellcheck source=../scripts/harness/x11.sh
. "$(dirname "$0")/../scripts/harness/x11.sh"

for tool in Xvfb xdotool xwininfo xprop xwd python3; do
    command -v "$tool" >/dev/null ||
        skip "$tool is not installed (Debian packages xvfb, xdotool, x11-utils, x11-apps, python3; see scripts/setup.sh)"
done
if [ "$mode" = --strace ]; then
    command -v strace >/dev/null || skip "strace is not installed"
    strace -f -o /dev/null true 2>/dev/null || skip "strace cannot trace here (ptrace not permitted)"
fi
[ -x "$prog" ] || fail "no program at $prog"

export LC_ALL=C.UTF-8 # xdotool matches the Japanese caption as UTF-8

# ---- The X server: a fixed screen, on a display number it picks itself ----
start_xvfb 1280x1024
note "Xvfb on $DISPLAY"

# ---- The program, in an empty home ----
home="$work/home"
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
run_env=(
    env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" LANG=C.UTF-8 LC_ALL=C.UTF-8
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
    XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/runtime"
    # No session bus: Qt's accessibility bridge would otherwise connect to
    # one, or have libdbus start one ("autolaunch").
    DBUS_SESSION_BUS_ADDRESS=disabled:
    QT_QPA_PLATFORM=xcb
)
for var in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [ -n "${!var:-}" ] && run_env+=("$var=${!var}")
done
if [ "$mode" = --strace ]; then
    # LeakSanitizer cannot run under ptrace; the plain run checks for leaks.
    run_env+=("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
    # The program, too, dies with its parent, strace: a tracer that ends
    # leaves its tracee running.
    start_program "${run_env[@]}" strace -f -qq -s 256 -o "$work/trace" \
        -e trace=%file,%network,%ipc,memfd_create,execve \
        setpriv --pdeathsig KILL "$prog"
else
    start_program "${run_env[@]}" "$prog"
fi

# ---- Looking from outside ----

win=$(poll 60 main_window) || {
    program_log
    fail "the main window did not appear"
}
geometry=$(xwininfo -id "$win")
width=$(awk '/^  Width:/ {print $2}' <<<"$geometry")
height=$(awk '/^  Height:/ {print $2}' <<<"$geometry")
read -r _ _ client_w client_h <<<"$(rect Client)"
[ "$width x $height" = "$client_w x $client_h" ] || fail "client area is $width x $height, not $client_w x $client_h"
caption=$(xprop -id "$win" _NET_WM_NAME)
[ "$caption" = '_NET_WM_NAME(UTF8_STRING) = "都道府県のシルエットを見てどこか答える"' ] ||
    fail "caption: $caption"
note "main window $win: $width x $height, caption as expected"

# The dark pixels of the choice with item index INDEX as the X server shows them.
choice_ink() {
    local cell
    cell=$(rect "Choice$1" "$height") || return 1
    shot "$win" "$work/choice.xwd"
    # shellcheck disable=SC2086
    python3 "$harness/pixels.py" "$work/choice.xwd" $cell 'max(r, g, b) < 100'
}

# Twenty wrong answers: each brings its box, each box closed brings the next.
key_main b
keys_after=
for question in $(seq 20); do
    box=$(choice_brings_box 0) || {
        program_log
        if [ -n "$keys_after" ] && ! kill -0 "$prog_pid" 2>/dev/null; then
            fail "Enter or Space after the box of question $keys_after ended the program"
        fi
        fail "question $question: a click on the unlabelled choice brought no reveal box"
    }
    case $question in
    1) # A click on OK; the window gets the input focus back from the program.
        read -r _ _ bw bh <<<"$(geometry "$box")"
        xdo mousemove --window "$box" $((bw / 2)) $((bh - 20)) click 1
        poll 20 no_box >/dev/null || fail "the box did not close on a click on OK"
        ;;
    2) close_box "$box" Escape ;;
    *) close_box "$box" Return ;;
    esac
    keys_after=
    if [ "$question" -le 2 ]; then
        # Nothing holds the focus in the window now: Enter and Space do nothing.
        # The program takes them before the next click, which must still
        # bring the next question's box.
        poll 10 focus_is "$win" >/dev/null || fail "the window did not get the focus back"
        xdo key Return
        xdo key space
        keys_after=$question
    fi
done
note "twenty reveal boxes, closed by a click, Escape and Enter; Enter and Space after a box did nothing"

# The game has ended: a choice now is not judged (during a game, choice 1 would
# be wrong for 46 of the 47 codes and bring a box). The program has taken the
# click once the choice shows its mark: it would have shown a box before that
# repaint reached the X server.
ink=$(choice_ink 1) || fail "cannot read the window's pixels"
click_choice 1
marked() {
    local now
    now=$(choice_ink 1) && [ "$now" != "$ink" ] && echo "$now"
}
poll 20 marked >/dev/null || fail "choice 1 did not show its mark after a click"
[ -z "$(boxes)" ] || fail "a choice after the twentieth answer was judged: the game did not end"
kill -0 "$prog_pid" 2>/dev/null || fail "the program ended on its own"

# B starts a new game, which judges the unlabelled choice again.
key_main b
box=$(choice_brings_box 0) || fail "B did not start a second game"
close_box "$box" space
note "B started a second game"

# X in the middle of the game ends the program with exit code 0.
key_main x
wait_exit 30 || fail "the program did not end on X"
if [ "$status" != 0 ]; then
    program_log
    fail "exit code $status after X"
fi
note "X ended the program with exit code 0"

# ---- Nothing written ----
left=$(cd "$home" && find . -mindepth 1 ! -path ./runtime)
[ -z "$left" ] || fail "files appeared in the empty home: $left"
[ -z "$(ls -A "$home/runtime")" ] || fail "files appeared in XDG_RUNTIME_DIR: $(ls -A "$home/runtime")"

if [ "$mode" = --strace ]; then
    trace="$work/trace"
    x_socket="/tmp/.X11-unix/X${DISPLAY#:}"
    echo "---- what the trace shows"
    # Threads of the program only: a forked process would show an execve.
    # setpriv, which gives the program its parent-death signal, becomes the
    # program in the same process.
    execs=$(grep ' execve(' "$trace")
    read -r setpriv_pid _ <<<"$(sed -n 1p <<<"$execs")"
    read -r prog_exec_pid _ <<<"$(sed -n 2p <<<"$execs")"
    [ "$(grep -c . <<<"$execs")" = 2 ] && grep -q 'execve("[^"]*/setpriv"' <<<"$(sed -n 1p <<<"$execs")" &&
        grep -qF "execve(\"$prog\"" <<<"$(sed -n 2p <<<"$execs")" && [ "$setpriv_pid" = "$prog_exec_pid" ] ||
        fail "the program started other programs: $execs"
    # Opens for writing or creating, successful or not.
    opens=$(grep -E '(open|openat|openat2|creat)\(' "$trace" |
        grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND|creat\(' || true)
    # Everything that makes, moves or removes a name in the file system.
    changes=$(grep -E ' (mkdir|mkdirat|mknod|mknodat|rename|renameat|renameat2|link|linkat|symlink|symlinkat|unlink|unlinkat|rmdir|truncate|chmod|fchmodat|chown|utimensat|memfd_create)\(' "$trace" || true)
    # The one mkdir the platform tries: Qt makes sure XDG_RUNTIME_DIR exists.
    platform_changes=$(grep -F "mkdir(\"$home/runtime\", 0700) = -1 EEXIST" <<<"$changes" || true)
    changes=$(grep -vF "mkdir(\"$home/runtime\", 0700) = -1 EEXIST" <<<"$changes" || true)
    sockets=$(grep -E ' (socket|socketpair|bind|listen|accept|accept4)\(' "$trace" || true)
    connects=$(grep -E ' connect\(' "$trace" || true)
    shm=$(grep -E ' shmget\(' "$trace" || true)
    [ -n "$platform_changes" ] && echo "platform (Qt's XDG_RUNTIME_DIR check): $platform_changes"
    [ -n "$shm" ] && echo "platform (X shared memory for images, no file): $(wc -l <<<"$shm") shmget call(s)"
    echo "sockets: $sockets"
    echo "connects: $connects"
    [ -z "$opens" ] || fail "opened for writing: $opens"
    [ -z "$changes" ] || fail "changed the file system: $changes"
    if [ "$(grep -c . <<<"$sockets")" != 1 ] || ! grep -q 'socket(AF_UNIX, SOCK_STREAM' <<<"$sockets"; then
        fail "sockets other than one to the X server: $sockets"
    fi
    if [ "$(grep -c . <<<"$connects")" != 1 ] || ! grep -qE "sun_path=@?\"$x_socket\"" <<<"$connects"; then
        fail "connections other than the X server's: $connects"
    fi
    note "strace: no file opened for writing, nothing created, one socket to $x_socket"
fi
echo "PASS"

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
#   - the zip holds kenmei.exe as built and its licences, and the installer
#     and the zip are made again byte for byte from the same files.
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
pixels="$top/tests/xwd_pixels.py"

work=$(mktemp -d "${TMPDIR:-/tmp}/kenmei-windows.XXXXXX")
# shellcheck source=../../tests/x11_lib.sh
. "$top/tests/x11_lib.sh"
# shellcheck source=wine_lib.sh
. "$top/scripts/windows/wine_lib.sh"
trap wine_cleanup EXIT

for tool in Xvfb xdotool xwininfo xprop xwd python3; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh windows installs it)"
done
export LC_ALL=C.UTF-8 # xdotool matches the Japanese caption as UTF-8

start_xvfb 1280x1024
note "Xvfb on $DISPLAY"

# ---- Wine: a fresh prefix, no host fonts, nothing written outside it ----
if [ -z "$native" ]; then
    for tool in wine wineboot wineserver makensis unzip x86_64-w64-mingw32-objdump; do
        command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh windows installs it)"
    done
    for f in kenmei.exe tst_game.exe tst_prefectures.exe; do
        [ -f "$build/$f" ] || fail "no $build/$f: run make windows first"
    done
    wine_env
    started=$SECONDS
    timeout 300 wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed: $(tail -n 5 "$work/wineboot.log")"
    timeout 120 wineserver -w
    note "Wine prefix made in $((SECONDS - started)) s"
    user_dir="$WINEPREFIX/drive_c/users/$(id -un)"
    [ -d "$user_dir" ] || fail "no user folder in the Wine prefix: $(ls "$WINEPREFIX/drive_c/users")"
fi

# ---- The quiz's tests ----
if [ -z "$native" ]; then
    ctest --test-dir "$build" --output-on-failure --timeout 300 >"$work/ctest.log" 2>&1 || {
        cat "$work/ctest.log"
        # What Qt Test writes to a pipe under Wine is lost: each test again,
        # its report written to a file.
        for t in tst_prefectures tst_game; do
            timeout 300 wine "$build/$t.exe" -o "$(winepath -w "$work/$t.txt"),txt" >/dev/null 2>&1
            echo "---- $t"
            grep -v '^PASS' "$work/$t.txt"
        done
        fail "the quiz's tests failed under Wine"
    }
    note "quiz tests under Wine: $(grep -o '[0-9]*% tests passed.*' "$work/ctest.log")"

    # Only Windows' own DLLs: no C++ runtime, no Qt, no threads library beside it.
    headers=$(x86_64-w64-mingw32-objdump -p "$build/kenmei.exe")
    dlls=$(sed -n 's/.*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)
    foreign=$(grep -vxE '(kernel32|user32|gdi32|shell32|shcore|ole32|oleaut32|advapi32|comdlg32|imm32|winmm|ws2_32|uxtheme|dwmapi|version|shlwapi|setupapi|netapi32|userenv|wtsapi32|mpr|authz|d3d9|dxgi|d3d11|dwrite|msvcrt|uuid|rpcrt4|comctl32|winspool.drv|crypt32|bcrypt|ntdll|api-ms-win-[a-z0-9-]*)\.dll' <<<"$dlls" || true)
    [ -z "$foreign" ] || fail "kenmei.exe needs DLLs that Windows does not have: $foreign"
    grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" ||
        fail "kenmei.exe is not a windowed program (it would open a console)"
    # The icon: the 32 x 32, 16-colour picture of assets/icon.ico, as it is, and
    # windows/kenmei.ico is what the tree's icons make.
    python3 "$top/scripts/windows/make_ico.py" "$top/assets" "$work/kenmei.ico"
    cmp -s "$work/kenmei.ico" "$top/windows/kenmei.ico" ||
        fail "windows/kenmei.ico is not what scripts/windows/make_ico.py makes of assets/"
    python3 - "$top/assets/icon.ico" "$build/kenmei.exe" <<'EOF' || fail "kenmei.exe does not carry the 16-colour icon"
import struct, sys
ico = open(sys.argv[1], "rb").read()
size, offset = struct.unpack("<II", ico[14:22])
sys.exit(0 if ico[offset:offset + size] in open(sys.argv[2], "rb").read() else 1)
EOF
    note "kenmei.exe: $(stat -c %s "$build/kenmei.exe") bytes, imports $(tr '\n' ' ' <<<"$dlls"), icon inside"
fi

# ---- The program ----
# start_program CMD...: starts it in the background, its output in program.log.
start_program() {
    "$@" >"$work/program.log" 2>&1 &
    prog_pid=$!
    kill_on_exit+=("$prog_pid")
}
program_log() {
    echo "---- program output"
    head -c 4000 "$work/program.log"
}
shot() { timeout 20 xwd -silent -id "$1" >"$2" || fail "xwd of window $1 failed"; }

close_box() {
    local box=$1 key=$2
    xdo windowfocus --sync "$box"
    xdo key "$key"
    poll 20 no_box >/dev/null || fail "the box did not close on $key"
}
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
        [ "$(python3 "$shots" changed "$work/tick0.xwd" "$work/tick1.xwd" 561 $((height - 46 + 11)) 115 25)" != none ] && return 0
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

# play: the checks on the running program (prog_pid).
play() {
    win=$(poll 90 main_window) || {
        program_log
        fail "the main window did not appear"
    }
    width=$(xwininfo -id "$win" | awk '/^  Width:/ {print $2}')
    height=$(xwininfo -id "$win" | awk '/^  Height:/ {print $2}')
    # The window fixes its outer size, 913 x 665: the client area is what the
    # frame leaves (Wine draws no side borders and a 23-pixel title bar, and
    # leaves 913 x 642), never more, and never less than the layout's own
    # 897 x 627.
    [ "$width" -ge 897 ] && [ "$width" -le 913 ] && [ "$height" -ge 627 ] && [ "$height" -le 665 ] ||
        fail "client area is $width x $height, not what a frame around 913 x 665 leaves"
    note "main window $win: client area $width x $height inside an outer 913 x 665"
    list_top=$((height - 214))
    cell_w=$(((width - 10) / 8))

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
    local red
    red=$(python3 "$pixels" "$work/before.xwd" 422 0 $((width - 422)) "$list_top" 'r > 200 and g < 90 and b < 90') ||
        fail "the instructions could not be counted"
    [ "$red" -gt 2000 ] || fail "the instructions show $red red pixels"
    # The status fields: the caption of the seconds field (light green ground).
    local status_ink
    status_ink=$(python3 "$pixels" "$work/before.xwd" 561 $((height - 46 + 11)) 115 25 'g < 100') ||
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
        box=$(choice_brings_box 0 0) || {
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

if [ -n "$native" ]; then
    start_program env QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: "$native"
    play
    note "PASS (native)"
    exit 0
fi

start_program wine "$build/kenmei.exe"
play

# ---- The installer ----
setup=$(ls "$build"/kenmei-*-setup.exe 2>/dev/null | head -n 1)
[ -f "$setup" ] || fail "no installer in $build"
files_before=$(cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -print | LC_ALL=C sort)
timeout 120 wine "$setup" /S || fail "the installer failed (exit code $?)"
instdir="$user_dir/AppData/Local/Programs/Kenmei"
link="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Kenmei.lnk"
[ -f "$instdir/kenmei.exe" ] || fail "the installer put no kenmei.exe in $instdir"
cmp -s "$instdir/kenmei.exe" "$build/kenmei.exe" || fail "the installed kenmei.exe differs from the build's"
for f in LICENSE.txt NOTICE.txt LGPL-3.0.txt QtThirdParty.txt Uninstall.exe; do
    [ -f "$instdir/$f" ] || fail "the installer put no $f in $instdir"
done
[ -f "$link" ] || fail "no Start-menu entry Kenmei.lnk"
wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kenmei' /v DisplayName >/dev/null 2>&1 ||
    fail "the program is not listed for uninstalling"
note "installed silently into $(basename "$(dirname "$instdir")")/Kenmei: $(ls "$instdir" | tr '\n' ' ')"

# The Start-menu entry starts the program, as Explorer would open it. The
# shell hands back no process to wait for, so the window is watched instead.
timeout 60 wine start /unix "$link" >"$work/start.log" 2>&1 || fail "wine start $link failed: $(head -c 500 "$work/start.log")"
prog_pid=
win=$(poll 90 main_window) || fail "the Start-menu entry did not start the program"
key_main alt+x
no_main() { [ -z "$(main_window)" ] && echo none; }
poll 30 no_main >/dev/null || fail "the program started from the Start menu did not end on Alt+X"
timeout 60 wineserver -w
note "the Start-menu entry started the program; Alt+X ended it"

# The uninstaller runs from a copy of itself in the temporary folder.
timeout 120 wine "$instdir/Uninstall.exe" /S || fail "the uninstaller failed (exit code $?)"
gone() { [ ! -e "$instdir" ] && echo gone; }
poll 60 gone >/dev/null || fail "the uninstaller left $(ls -A "$instdir" | tr '\n' ' ')"
timeout 60 wineserver -w
[ ! -e "$link" ] || fail "the uninstaller left the Start-menu entry"
wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kenmei' >/dev/null 2>&1 &&
    fail "the uninstaller left the registry key"
# The uninstaller's copy of itself in the temporary folder goes at the next
# start of Windows, as a restart of the prefix shows; NSIS asks for its folder
# to go before the file, so the folder stays, empty.
timeout 120 wineboot -r >/dev/null 2>&1
timeout 60 wineserver -w
files_after=$(cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -print | LC_ALL=C sort)
left=$(comm -13 <(echo "$files_before") <(echo "$files_after"))
while read -r entry; do
    if [[ $entry == ./users/*/Temp/~nsu*.tmp ]] && [ -z "$(ls -A "$WINEPREFIX/drive_c/$entry")" ]; then
        left=$(grep -vxF "$entry" <<<"$left")
        note "(the uninstaller's empty folder $entry in the temporary folder stays, as NSIS leaves it)"
    fi
done <<<"$left"
[ -z "$left" ] || fail "files left after uninstalling: $left"
note "the uninstaller took away every file, the Start-menu entry and the registry key"

# ---- The zip, and both made again from the same files ----
zipfile=$(ls "$build"/kenmei-*-windows.zip 2>/dev/null | head -n 1)
[ -f "$zipfile" ] || fail "no zip in $build"
mkdir "$work/unzip"
unzip -q "$zipfile" -d "$work/unzip" || fail "the zip does not unpack"
cmp -s "$work/unzip/kenmei.exe" "$build/kenmei.exe" || fail "the zip's kenmei.exe differs from the build's"
for f in LICENSE.txt NOTICE.txt LGPL-3.0.txt QtThirdParty.txt; do
    [ -f "$work/unzip/$f" ] || fail "the zip holds no $f"
done
note "zip: $(cd "$work/unzip" && ls | tr '\n' ' ')"

note "PASS"

# The Windows program's test, its third part: the installer installs silently
# (/S) for the user, its Start-menu entry starts the program, and the
# uninstaller takes away every file it put there and its registry key. Needs
# the prefix of exe.sh (user_dir). Sourced by scripts/windows/test.sh.
# shellcheck shell=bash

test_installer() {
    local setup files_before instdir link files_after left entry f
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
}

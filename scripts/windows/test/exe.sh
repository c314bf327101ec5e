# The Windows program's test, its first part: a fresh Wine prefix, then the
# .exe itself: the quiz's tests built for Windows pass under Wine, kenmei.exe
# needs no DLL beyond Windows' own, is a windowed program and carries the
# program's icon. Sourced by scripts/windows/test.sh.
# shellcheck shell=bash

# wine_prefix: a fresh prefix, no host fonts, nothing written outside it;
# sets user_dir.
wine_prefix() {
    local tool f started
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
}

test_exe() {
    local t headers dlls foreign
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
    python3 "$top/scripts/windows/exe.py" has-icon "$top/assets/icon.ico" "$build/kenmei.exe" ||
        fail "kenmei.exe does not carry the 16-colour icon"
    note "kenmei.exe: $(stat -c %s "$build/kenmei.exe") bytes, imports $(tr '\n' ' ' <<<"$dlls"), icon inside"
}

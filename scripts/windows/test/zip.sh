# The Windows program's test, its last part: the zip holds kenmei.exe as built
# and its licences. Sourced by scripts/windows/test.sh.
# shellcheck shell=bash

test_zip() {
    local zipfile f
    zipfile=$(ls "$build"/kenmei-*-windows.zip 2>/dev/null | head -n 1)
    [ -f "$zipfile" ] || fail "no zip in $build"
    mkdir "$work/unzip"
    unzip -q "$zipfile" -d "$work/unzip" || fail "the zip does not unpack"
    cmp -s "$work/unzip/kenmei.exe" "$build/kenmei.exe" || fail "the zip's kenmei.exe differs from the build's"
    for f in LICENSE.txt NOTICE.txt LGPL-3.0.txt QtThirdParty.txt; do
        [ -f "$work/unzip/$f" ] || fail "the zip holds no $f"
    done
    note "zip: $(cd "$work/unzip" && ls | tr '\n' ' ')"
}

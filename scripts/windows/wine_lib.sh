# Wine for the Windows program's test and benchmark, sourced after
# scripts/harness/x11.sh with `work` set: a prefix of the script's own in
# $work/prefix that sees none of the machine's fonts (only Wine's own and those
# the program brings), offers no Mono or Gecko and writes no menu entries for
# the desktop.
# shellcheck shell=bash

# wine_env: points Wine (and HOME) into $work; the prefix is made on first use.
wine_env() {
    mkdir -p "$work/home"
    echo '<fontconfig></fontconfig>' >"$work/fonts.conf"
    export HOME="$work/home" WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    export FONTCONFIG_FILE="$work/fonts.conf"
}

# wine_cleanup: ends the prefix's Wine processes, then what x11.sh started.
wine_cleanup() {
    if [ -d "$work/prefix" ]; then
        WINEPREFIX="$work/prefix" timeout 20 wineserver -k 2>/dev/null
    fi
    x11_cleanup
}

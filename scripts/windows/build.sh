#!/usr/bin/env bash
# Cross-builds the Windows program from this tree: the Windows Qt first, once
# (scripts/windows/build-qt.sh, cached outside the tree), then into BUILD_DIR:
#   kenmei.exe                          the program, one file, Qt linked in
#   tst_prefectures.exe, tst_game.exe   the quiz's tests (run under Wine by CTest)
#   kenmei-VERSION-setup.exe            the installer (NSIS)
#   kenmei-VERSION-windows.zip          kenmei.exe with its licences, for use without installing
# The installer and the zip hold the same files with the same bytes each time
# the same tree is built.
#
# Usage: scripts/windows/build.sh [BUILD_DIR]   (default build-windows)
# Environment: WERROR (ON or OFF, default ON), JOBS (default 2).
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build-windows}
jobs=${JOBS:-2}
mkdir -p "$build"
build=$(cd "$build" && pwd)

qt=$("$top/scripts/windows/build-qt.sh")
echo "Windows Qt: $qt"

cmake -S "$top" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$top=. -ffile-prefix-map=$build=." \
    -DKENMEI_WERROR="${WERROR:-ON}" \
    -DKENMEI_TESTS=ON
cmake --build "$build" -j "$jobs"

# The version as CMakeLists.txt gives it (KENMEI_VERSION).
# shellcheck source=/dev/null
. "$build/appinfo.env"
version=$KENMEI_VERSION
# The files' dates in the zip: the last commit's, or a fixed day outside git.
epoch=$(git -C "$top" log -1 --format=%ct 2>/dev/null || echo 1767225600)

# ---- What is installed: the program and every licence it needs ----
stage=$build/stage
rm -rf "$stage"
mkdir -p "$stage"
cp "$build/kenmei.exe" "$stage/"
python3 "$top/scripts/windows/qt_notices.py" "$qt/share/kenmei-qt-legal" "$stage"
# Text files with Windows line ends.
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
crlf "$top/LICENSE" "$stage/LICENSE.txt"
crlf "$top/NOTICE" "$stage/NOTICE.txt"
crlf "$top/assets/fonts/OFL.txt" "$stage/OFL-fonts.txt"
crlf "$top/assets/source/LICENSE.md" "$stage/CC-BY-4.0-map-data.txt"
# The mingw-w64 runtime (its threads library among it) is linked in too.
crlf /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/MinGW-w64-runtime.txt"
find "$stage" -type f -exec touch -d "@$epoch" {} +

# ---- The installer ----
licence=$build/installer-licence.txt
cat "$stage/LICENSE.txt" - "$stage/NOTICE.txt" >"$licence" <<<$'\r'
setup=$build/kenmei-$version-setup.exe
rm -f "$setup"
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DICON="$top/windows/kenmei.ico" \
    -DLICENCE="$licence" -DOUTFILE="$setup" "$top/windows/installer.nsi"

# ---- The zip: the bare program with its licences ----
zipfile=$build/kenmei-$version-windows.zip
rm -f "$zipfile"
(
    cd "$stage"
    LC_ALL=C ls | TZ=UTC zip -q -X -D "$zipfile" -@
)

echo "Built:"
ls -l "$build/kenmei.exe" "$setup" "$zipfile" | awk '{ print "  " $5 "  " $NF }'

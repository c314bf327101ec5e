#!/usr/bin/env bash
# Installs the build into an empty temporary prefix (`cmake --install`) and
# checks that every file lands where the desktop's conventions put it, and
# that nothing else is installed:
#   bin/kenmei                                   the program
#   share/applications/ID.desktop                the menu entry
#   share/metainfo/ID.metainfo.xml               the AppStream metadata
#   share/icons/hicolor/NxN/apps/ID.png          a PNG of N x N for every size
#   share/icons/hicolor/scalable/apps/ID.svg     the scalable icon
#   share/man/man6/kenmei.6                      the manual page, section 6
#   share/doc/kenmei/...                         the licences and notices
# It also checks that the entry, the metadata and the icons name one another by
# the same id, and that the screenshot the metadata names is in the source tree.
#
# Usage: desktop_install.sh SOURCE_DIR BUILD_DIR APP_ID SIZE...
set -euo pipefail

src=${1:?usage: desktop_install.sh SOURCE_DIR BUILD_DIR APP_ID SIZE...}
build=${2:?}
id=${3:?}
shift 3
sizes=("$@")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

prefix=$(mktemp -d "${TMPDIR:-/tmp}/kenmei-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
    bin/kenmei
    "share/applications/$id.desktop"
    "share/metainfo/$id.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$id.svg"
    share/man/man6/kenmei.6
    share/doc/kenmei/LICENSE
    share/doc/kenmei/NOTICE
    share/doc/kenmei/OFL-fonts.txt
    share/doc/kenmei/CC-BY-4.0-map-data.md
)
for size in "${sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
want=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
have=$(cd "$prefix" && find . -type f -printf '%P\n' | LC_ALL=C sort)
if [ "$want" != "$have" ]; then
    diff <(echo "$want") <(echo "$have") | sed 's/^</missing:/; s/^>/unexpected:/' | grep -v '^[0-9]' >&2
    fail "the installed files differ from the conventions' places"
fi

[ -x "$prefix/bin/kenmei" ] || fail "bin/kenmei is not executable"
for size in "${sizes[@]}"; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    # PNG signature, then the IHDR chunk: width and height as 32-bit big-endian numbers.
    [ "$(od -An -tx1 -N8 "$png" | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
    read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$png")
    width=$(((w0 << 24) | (w1 << 16) | (w2 << 8) | w3))
    height=$(((h0 << 24) | (h1 << 16) | (h2 << 8) | h3))
    [ "$width x $height" = "$size x $size" ] || fail "$png is $width x $height, not $size x $size"
done
grep -q '^<svg xmlns="http://www.w3.org/2000/svg"' "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ||
    fail "the scalable icon is not an SVG document"
grep -q '^\.TH KENMEI 6 ' "$prefix/share/man/man6/kenmei.6" || fail "the manual page is not in section 6"

entry="$prefix/share/applications/$id.desktop"
meta="$prefix/share/metainfo/$id.metainfo.xml"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Exec)" = kenmei ] || fail "the entry does not start kenmei: Exec=$(key Exec)"
[ "$(key Icon)" = "$id" ] || fail "the entry's icon is $(key Icon), not $id"
grep -q "^  <id>$id</id>$" "$meta" || fail "the metadata's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" ||
    fail "the metadata does not launch $id.desktop"
grep -q '<binary>kenmei</binary>' "$meta" || fail "the metadata does not name the program kenmei"
shots=$(sed -n 's|.*<image>https://.*/main/\(.*\)</image>.*|\1|p' "$meta")
[ -n "$shots" ] || fail "the metadata names no screenshot in the repository"
for shot in $shots; do
    [ -f "$src/$shot" ] || fail "the screenshot $shot named in the metadata is not in the source tree"
done
echo "PASS: ${#expected[@]} files where they belong"

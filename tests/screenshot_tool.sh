#!/usr/bin/env bash
# The screenshot tool plays the real program and takes its picture (in an Xvfb
# of its own), and the picture shows the window in the middle of the second
# question: the layout's client area, the silhouette's black in the view's square and nowhere
# else above the choice list, the yellow map and the red instructions.
#
# Usage: screenshot_tool.sh KENMEI_SCREENSHOT OUTPUT.png SEED TICKS
# Exit status 77 (skipped) where Xvfb or python3 is missing.
set -uo pipefail

tool=${1:?usage: screenshot_tool.sh KENMEI_SCREENSHOT OUTPUT.png SEED TICKS}
out=${2:?}
seed=${3:?}
ticks=${4:?}
top=$(cd "$(dirname "$0")/.." && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/kenmei-shotcheck.XXXXXX")
# shellcheck source=../scripts/harness/x11.sh
. "$top/scripts/harness/x11.sh"
command -v python3 >/dev/null || skip "python3 is not installed"
rm -f "$out"
"$top/tools/screenshot/take_screenshot.sh" "$tool" "$out" "$seed" "$ticks"
status=$?
[ "$status" = 0 ] || exit "$status"
[ -s "$out" ] || fail "the tool wrote no picture to $out"

size=$(pixels "$out" size)
read -r _ _ client_w client_h <<<"$(rect Client)"
[ "$size" = "$client_w $client_h" ] || fail "the picture is $size, not the client area $client_w $client_h"
# The view at the second question: top 30, left twice the ticks.
vx=$((2 * ticks)) vy=30
black='max(r, g, b) < 40'
inside=$(pixels "$out" "$vx" "$vy" 200 200 "$black")
read -r _ list_top _ _ <<<"$(rect RadioGroupKenmei)"
above=$(pixels "$out" 0 0 "$client_w" "$list_top" "$black")
# shellcheck disable=SC2046
yellow=$(pixels "$out" $(rect ImageJapan) 'r > 200 and g > 200 and b < 80')
# shellcheck disable=SC2046
red=$(pixels "$out" $(rect LabelBack) 'r > 200 and g < 60 and b < 60')
echo "silhouette: $inside black pixels in the view at $vx,$vy, $above above the list;" \
    "map: $yellow yellow; instructions: $red red"
[ "$inside" -ge 400 ] || fail "the view's square at $vx,$vy holds $inside black pixels: no silhouette"
[ "$above" = "$inside" ] || fail "$((above - inside)) black pixels above the list lie outside the view's square"
[ "$yellow" -ge 5000 ] || fail "the map shows $yellow yellow pixels"
[ "$red" -ge 1000 ] || fail "the instructions show $red red pixels"
echo PASS

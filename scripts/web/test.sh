#!/usr/bin/env bash
# Builds the program for the browser (scripts/web/build.sh) and tests it in
# Debian's Chromium, headless: the game played on its page as a player would
# (tests/web_end_to_end.py), the quiz's own tests compiled for the browser
# and run there (tests/web_quiz_tests.py), the site's server sending each file
# as its encoding says (tests/web_serve.py), and the page in Firefox, on phones
# and tablets, offline, installed and through the accessibility tree
# (tests/web_platforms.py). Ends with one line "web: N passed, N failed".
#
# Usage: scripts/web/test.sh [BUILD_DIR]   (default build-web)
# Environment: WERROR, JOBS as for scripts/web/build.sh.
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build-web}

"$top/scripts/web/build.sh" "$build"

passed=0
failed=0
run() {
    echo "== $*"
    if timeout --kill-after=10 900 /usr/bin/python3 "$@"; then
        passed=$((passed + 1))
    else
        echo "FAILED: $*"
        failed=$((failed + 1))
    fi
}
run "$top/tests/web_serve.py" "$build/site"
run "$top/tests/web_quiz_tests.py" "$build" tst_prefectures tst_game tst_picture_core
run "$top/tests/web_end_to_end.py" "$build"
run "$top/tests/web_platforms.py" "$build/site"
echo "web: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

#!/usr/bin/python3
"""The quiz's own tests and the picture operations', compiled for the
browser without Qt (the quiz's on the plain runner of tests/plaintest, the
pictures' on GoogleTest), run in headless Chromium from the web build's tests
page: each must report its totals with nothing failed, and the page must show
no error.

Usage: web_quiz_tests.py BUILD_WEB_DIR TEST [TEST ...]"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "web"))
import browser  # noqa: E402


def summary(lines):
    """(passed, failed, the summary's text) from a test program's output
    once it has ended: Qt Test's totals line, or GoogleTest's closing lines."""
    for text in lines:
        match = re.match(r"Totals: (\d+) passed, (\d+) failed", text)
        if match:
            return int(match.group(1)), int(match.group(2)), text
    if any(re.match(r"\[=+\] \d+ tests? from .* ran", text) for text in lines):
        passed = failed = 0
        for text in lines:
            match = re.match(r"\[  (PASSED|FAILED)  \] (\d+) tests?[.,]", text)
            if match:
                passed, failed = (int(match.group(2)), failed) if match.group(1) == "PASSED" \
                    else (passed, int(match.group(2)))
        return passed, failed, f"{passed} passed, {failed} failed (GoogleTest)"
    return None


def run(b, port, name):
    b.console.clear()
    b.errors.clear()
    b.navigate(f"http://127.0.0.1:{port}/tests.html?program={name}")
    deadline = time.monotonic() + 300
    totals = None
    while totals is None and time.monotonic() < deadline:
        b.pump(0.5)
        totals = summary([text for _kind, text in b.console])
        if b.errors:
            break
    for kind, text in b.console:
        print(f"   {name} [{kind}] {text}")
    if totals is None:
        print(f"FAIL: {name} reported no totals", *b.errors, sep="\n  ")
        return False
    passed, failed, text = totals
    if passed == 0 or failed != 0 or b.errors:
        print(f"FAIL: {name}: {text}", *b.errors, sep="\n  ")
        return False
    print(f"ok: {name}: {text}")
    return True


def main():
    build, names = sys.argv[1], sys.argv[2:]
    server = browser.serve(build)
    port = server.server_address[1]
    with browser.Browser() as b:
        results = [run(b, port, name) for name in names]
    server.shutdown()
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())

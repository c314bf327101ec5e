#!/usr/bin/python3
"""The quiz's own tests, compiled for the browser without Qt (on the plain
runner of tests/plaintest), run in headless Chromium from the web build's
tests page: each must report its totals with nothing failed, and the page
must show no error.

Usage: web_quiz_tests.py BUILD_WEB_DIR TEST [TEST ...]"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "web"))
import browser  # noqa: E402


def run(b, port, name):
    b.console.clear()
    b.errors.clear()
    b.navigate(f"http://127.0.0.1:{port}/tests.html?program={name}")
    deadline = time.monotonic() + 300
    totals = None
    while totals is None and time.monotonic() < deadline:
        b.pump(0.5)
        for _kind, text in b.console:
            if text.startswith("Totals:"):
                totals = text
        if b.errors:
            break
    for kind, text in b.console:
        print(f"   {name} [{kind}] {text}")
    if totals is None:
        print(f"FAIL: {name} reported no totals", *b.errors, sep="\n  ")
        return False
    match = re.search(r"(\d+) passed, (\d+) failed", totals)
    if not match or int(match.group(1)) == 0 or int(match.group(2)) != 0 or b.errors:
        print(f"FAIL: {name}: {totals}", *b.errors, sep="\n  ")
        return False
    print(f"ok: {name}: {totals}")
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

#!/usr/bin/python3
"""`make test`: every step of the tests runs, also after one has failed:
CTest over the desktop build, then the browser step (scripts/web/test.sh).
Then one line says why each skipped test was skipped and what would let it
run, and one summary line names each step that failed. Exit status 1 if any
step failed.

Usage: test_all.py BUILD_DIR [WEB_BUILD_DIR]   (no browser step without it)
Environment: JOBS (CTest's and the browser build's jobs), WERROR."""

import os
import subprocess
import sys
import xml.etree.ElementTree as ET

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def skip_reason(output):
    """The line in which a test says why it did not run (the tests print
    "SKIPPED: ..." or "SKIP: ..."), else its last line."""
    lines = [line.strip() for line in output.splitlines() if line.strip()]
    said = [line for line in lines if line.startswith(("SKIPPED:", "SKIP:"))]
    if said:
        return said[-1].split(":", 1)[1].strip()
    return lines[-1] if lines else "no reason given"


def run_ctest(build, jobs):
    """Runs CTest; returns the names of the tests that failed (or the whole
    step, where CTest itself could not run them), and the skipped tests
    with their reasons."""
    report = os.path.join(os.path.abspath(build), "Testing", "kenmei-junit.xml")
    try:
        os.unlink(report)
    except OSError:
        pass
    status = subprocess.run(["ctest", "--output-on-failure", "-j", jobs, "--output-junit", report],
                            cwd=build).returncode
    failed, skipped = [], []
    try:
        cases = ET.parse(report).getroot().iter("testcase")
    except (OSError, ET.ParseError):
        return (["ctest (exit code %d, no report)" % status] if status else []), skipped
    for case in cases:
        name = case.get("name")
        output = case.findtext("system-out") or ""
        if case.get("status") == "fail":
            failed.append(name)
        elif case.get("status") == "notrun":
            reason = case.find("skipped")
            # A test that could not start at all is a failure, not a skip.
            if reason is not None and "SKIP" in (reason.get("message") or "SKIP"):
                skipped.append((name, skip_reason(output)))
            else:
                failed.append(name)
    if status and not failed:
        failed.append("ctest (exit code %d)" % status)
    return failed, skipped


def run_web(web_build):
    """Runs the browser step; returns whether it failed and, where it was
    skipped, its reason."""
    process = subprocess.Popen([os.path.join(TOP, "scripts", "web", "test.sh"), web_build],
                               stdout=subprocess.PIPE, text=True, bufsize=1)
    skipped = None
    for line in process.stdout:
        sys.stdout.write(line)
        sys.stdout.flush()
        if line.startswith("web: skipped:"):
            skipped = line[len("web: skipped:"):].strip()
    return process.wait() != 0, skipped


def main():
    if len(sys.argv) not in (2, 3):
        print("usage: test_all.py BUILD_DIR [WEB_BUILD_DIR]", file=sys.stderr)
        return 2
    build = sys.argv[1]
    jobs = os.environ.get("JOBS") or str(os.cpu_count() or 2)
    failed_steps = []
    skipped = []
    failed, skipped_tests = run_ctest(build, jobs)
    skipped += skipped_tests
    if failed:
        failed_steps.append("ctest (%s)" % ", ".join(failed))
    if len(sys.argv) == 3:
        web_failed, web_skipped = run_web(sys.argv[2])
        if web_failed:
            failed_steps.append("web (scripts/web/test.sh)")
        if web_skipped:
            skipped.append(("web", web_skipped))
    print()
    for name, reason in skipped:
        print("skipped: %s: %s" % (name, reason))
    if failed_steps:
        print("make test: FAILED: %s" % "; ".join(failed_steps))
        return 1
    print("make test: every step passed%s" % (" (%d skipped)" % len(skipped) if skipped else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""What the programs that run the program from outside share in Python:
processes that end with their starter however it ends, polling with deadlines,
an X server of their own (started by xvfb.sh, as the shell scripts and the
benchmarks start theirs), screen dumps read as pixels (pixels.py) and the
window's rectangles from the layout tool (rect, through layout.sh)."""

import ctypes
import functools
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from pixels import parse

HERE = os.path.dirname(os.path.abspath(__file__))

SKIP = 77


def note(message):
    print("--", message, flush=True)


class Failure(Exception):
    pass


def skip(message):
    print("SKIPPED:", message, flush=True)
    sys.exit(SKIP)


def find_tool(*candidates):
    """The first of the programs found, by name on PATH or by path, or None."""
    for candidate in candidates:
        path = shutil.which(candidate) if "/" not in candidate else candidate
        if path and os.access(path, os.X_OK):
            return path
    return None


def die_with_parent():
    # Runs in the child before exec (preexec_fn): the child gets SIGKILL when
    # the process that started it ends, however it ends.
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_PDEATHSIG = 1
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


# A watchdog of its own session: it reads the ids of the process groups this
# test starts from a pipe, and when the pipe closes (this test has ended, even
# by SIGKILL) it ends whatever is left of them and removes the work folder.
WATCHDOG = r"""
import os, shutil, signal, sys, time
groups = []
for line in sys.stdin:
    groups.append(int(line))
def alive(group):
    try:
        os.killpg(group, 0)
        return True
    except OSError:
        return False
for sig in (signal.SIGTERM, signal.SIGKILL):
    left = [group for group in groups if alive(group)]
    for group in left:
        try:
            os.killpg(group, sig)
        except OSError:
            pass
    if left:
        time.sleep(1)
shutil.rmtree(sys.argv[1], ignore_errors=True)
"""


class Processes:
    """The processes this test starts, each in a process group of its own, so
    that what they start in turn (the accessibility bus, the registry) ends
    with them."""

    def __init__(self, work):
        self.work = work
        self.started = []
        self.watchdog = subprocess.Popen([sys.executable, "-c", WATCHDOG, work],
                                         stdin=subprocess.PIPE, start_new_session=True)

    def start(self, name, argv, **kwargs):
        log = open(os.path.join(self.work, name + ".log"), "wb")
        kwargs.setdefault("stdout", log)
        process = subprocess.Popen(argv, stderr=log, stdin=subprocess.DEVNULL,
                                   start_new_session=True, preexec_fn=die_with_parent, **kwargs)
        self.started.append((name, process))
        self.watchdog.stdin.write(b"%d\n" % process.pid)
        self.watchdog.stdin.flush()
        return process

    def log(self, name, limit=4000):
        try:
            with open(os.path.join(self.work, name + ".log"), "rb") as f:
                return f.read(limit).decode("utf-8", "replace")
        except OSError:
            return ""

    def stop_all(self):
        for _, process in reversed(self.started):
            for sig in (signal.SIGTERM, signal.SIGKILL):
                try:
                    os.killpg(process.pid, sig)
                except ProcessLookupError:
                    break
                try:
                    process.wait(timeout=5)
                    break
                except subprocess.TimeoutExpired:
                    continue
            # Whatever is left of the group (children of a child).
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.watchdog.stdin.close()
        self.watchdog.wait(timeout=30)


def poll(what, seconds, probe, step=0.05, alive=None):
    """Calls probe() until it returns something true; returns that, or fails."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value:
            return value
        if alive is not None and alive.poll() is not None:
            raise Failure("%s: the program ended (exit code %s)" % (what, alive.returncode))
        if time.monotonic() > deadline:
            raise Failure("%s: not within %g s" % (what, seconds))
        time.sleep(step)


def check(condition, message):
    """Fails with `message` where the condition does not hold; says it held."""
    if not condition:
        raise Failure(message)
    print("ok:", message, flush=True)


def wait_for(what, predicate, timeout=10):
    """poll() for the tests that read a page: predicate() until true, or fails."""
    return poll(what, timeout, predicate)


def start_x_server(procs, size="1280x1024"):
    """An X server on a display number it picks itself (xvfb.sh); its name."""
    xvfb = procs.start("xvfb", [os.path.join(HERE, "xvfb.sh"), "-", size], stdout=subprocess.PIPE)
    display = xvfb.stdout.readline().decode().strip()
    xvfb.stdout.close()
    if not display:
        raise Failure("Xvfb did not start: " + procs.log("xvfb"))
    return display


def Shot(display):
    """A dump of a whole X screen (xwd) as a pixels.Picture."""
    for _ in range(3):
        done = subprocess.run(["xwd", "-root", "-silent", "-display", display],
                              capture_output=True, timeout=30)
        data = done.stdout
        if len(data) >= 100 and int.from_bytes(data[44:48], "big") == 32:
            break
    if len(data) < 100:
        raise Failure("xwd gave no picture of %s: %s" % (display, done.stderr.decode()))
    if int.from_bytes(data[44:48], "big") != 32:
        raise Failure("xwd: %d bits per pixel is not handled" % int.from_bytes(data[44:48], "big"))
    return parse("the screen " + display, data)


@functools.lru_cache(maxsize=None)
def rects(client_height=None):
    """The window's rectangles (see layout.sh) at that client height, or at
    the layout's own: {name: (x, y, w, h)}."""
    argv = [os.path.join(HERE, "layout.sh"), "--all"]
    if client_height is not None:
        argv.append(str(client_height))
    done = subprocess.run(argv, capture_output=True, text=True, timeout=120)
    if done.returncode != 0 or not done.stdout:
        raise Failure("no rectangles from the layout tool: %s" % done.stderr.strip())
    return {name: tuple(int(v) for v in values)
            for name, *values in (line.split() for line in done.stdout.splitlines())}


def rect(name, client_height=None):
    """(x, y, w, h) of one of the window's rectangles."""
    try:
        return rects(client_height)[name]
    except KeyError:
        raise Failure("no rectangle %s from the layout tool" % name)


def wait_exit(process, what, seconds=20):
    """The exit code of process once it has ended, within seconds."""
    try:
        return process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        raise Failure("%s: the program did not end within %d s" % (what, seconds))


def run_test(prefix, overall_seconds, body, on_failure=None):
    """Runs body(work, procs) with a work folder and the processes it starts
    ended whatever happens, within overall_seconds; a Failure fails the test
    after on_failure(procs) has said what is useful. Returns the exit code."""
    def on_signal(signum, _frame):
        raise Failure("stopped by signal %d" % signum)

    def on_alarm(_signum, _frame):
        raise Failure("the whole test took longer than %d s" % overall_seconds)

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    signal.signal(signal.SIGALRM, on_alarm)
    signal.alarm(overall_seconds)
    work = tempfile.mkdtemp(prefix=prefix)
    procs = Processes(work)
    try:
        body(work, procs)
    except Failure as failure:
        signal.alarm(0)
        print("FAIL:", failure, file=sys.stderr)
        if on_failure:
            on_failure(procs)
        return 1
    finally:
        signal.alarm(0)
        procs.stop_all()
        shutil.rmtree(work, ignore_errors=True)
    print("PASS")
    return 0

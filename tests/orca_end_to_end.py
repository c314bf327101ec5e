#!/usr/bin/python3
"""What a blind player hears: the real program played through Debian's Orca.

Starts, each of its own: an X server (Xvfb) with openbox, a D-Bus session
bus, the accessibility bus, speech-dispatcher with espeak-ng speaking into
libao's null output, Orca with its debug log (read through a terminal, so that
each line arrives as Orca writes it), and the program. Then plays one game of
twenty questions with XTest input and checks, in Orca's log, what Orca spoke:
  - the window's caption and the focused quit button, named "終了" with its
    key as a key binding; Tab: the start button "開始";
  - the start of the game: the score and the right answers as they change;
  - Orca's flat review reads every name, line by line, and its left click
    chooses one: the first question is answered so;
  - each click on a name: (a wrong answer) the reveal box's title and its
    text, with the name clicked, or (a right one) the name clicked and the
    new score; after the box, the right answers as they change;
  - the last question left to time out: the last seconds, then the box;
  - Orca kept up with the window: it dropped nothing from its queue.

Every wait is for a line of Orca's log, never a fixed time.

Usage: orca_end_to_end.py PROGRAM
Exit status 77 (skipped) where Orca or a tool it needs is missing.
"""

import os
import pty
import re
import shutil
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "harness"))
from harness import Failure, note, poll, rect, run_test, skip, start_x_server  # noqa: E402
from session import (clean_environment, require, start_accessibility_bus,  # noqa: E402
                     start_session_bus)

from atspi_end_to_end import CAPTION, EMPTY_CHOICE, PREFECTURES  # noqa: E402

BOX_TITLE = "Kenmei"
NAMES = ["%02d %s" % (i + 1, n) for i, n in enumerate(PREFECTURES)]
QUESTIONS = 20
OVERALL_SECONDS = 600  # the whole test, however slow the machine (sanitizers)
WAIT = 60              # for one utterance


class Log:
    """Orca's debug log as it is written, and the utterances in it."""

    SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'")

    def __init__(self, path):
        self.master, slave = pty.openpty()
        self.slave_path = os.ttyname(slave)
        self.slave = slave
        self.lines = []
        self.utterances = []
        self.changed = threading.Condition()
        self.copy = open(path, "w", encoding="utf-8")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            pending += chunk
            *whole, pending = pending.split(b"\n")
            with self.changed:
                for raw in whole:
                    line = raw.rstrip(b"\r").decode("utf-8", "replace")
                    self.lines.append(line)
                    self.copy.write(line + "\n")
                    spoken = self.SPOKEN.search(line)
                    if spoken:
                        self.utterances.append(spoken.group(1))
                self.copy.flush()
                self.changed.notify_all()

    def mark(self):
        with self.changed:
            return len(self.utterances)

    def since(self, mark):
        with self.changed:
            return self.utterances[mark:]

    def wait(self, what, mark, test, alive, seconds=WAIT):
        """Waits until test(utterances since mark) is true; returns them."""
        deadline = time.monotonic() + seconds
        with self.changed:
            while True:
                heard = self.utterances[mark:]
                if test(heard):
                    return heard
                if alive.poll() is not None:
                    raise Failure("%s: the program ended (exit code %s)" % (what, alive.returncode))
                left = deadline - time.monotonic()
                if left <= 0:
                    raise Failure("%s: not heard within %d s; Orca said %s" % (what, seconds, heard))
                self.changed.wait(min(left, 0.5))


def start_openbox(procs):
    procs.start("openbox", ["openbox", "--sm-disable", "--config-file", "/dev/null"])
    poll("openbox", 30, lambda: b"window id" in subprocess.run(
        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, timeout=20).stdout)


def start_speech(procs, work, home):
    """speech-dispatcher with espeak-ng, into libao's null output; returns the
    address Orca's speech-dispatcher client is to use."""
    config = os.path.join(work, "speechd")
    os.makedirs(os.path.join(config, "modules"))
    shutil.copy("/etc/speech-dispatcher/modules/espeak-ng.conf", os.path.join(config, "modules"))
    with open(os.path.join(config, "speechd.conf"), "w") as out:
        out.write('AudioOutputMethod "libao"\n'
                  'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
                  'DefaultModule espeak-ng\n'
                  'DefaultLanguage "ja"\n'
                  'LogDir "%s"\n' % os.path.join(work, "speechd-log"))
    with open(os.path.join(home, ".libao"), "w") as out:
        out.write("default_driver=null\n")
    socket = os.path.join(work, "speechd.sock")
    server = procs.start("speech-dispatcher", ["speech-dispatcher", "-s", "-t", "0", "-C", config,
                                               "-c", "unix_socket", "-S", socket])
    poll("speech-dispatcher's socket", 30, lambda: os.path.exists(socket), alive=server)
    return "unix_socket:" + socket


def start_orca(procs, work, speech):
    log = Log(os.path.join(work, "orca-debug.log"))
    prefs = os.path.join(work, "orca-prefs")
    os.makedirs(prefs)
    orca = procs.start("orca", ["orca", "--user-prefs", prefs, "--debug-file", log.slave_path],
                       env=dict(os.environ, SPEECHD_ADDRESS=speech))
    return orca, log


def spoken(heard, *parts):
    """The first utterance in heard holding every one of parts, or None."""
    for i, utterance in enumerate(heard):
        if all(part in utterance for part in parts):
            return i
    return None


def run(program_path, work, procs):
    display = start_x_server(procs)
    home = clean_environment(work, display)
    start_openbox(procs)
    start_session_bus(procs, work)
    start_accessibility_bus(procs, LAUNCHER)
    speech = start_speech(procs, work, home)
    orca, log = start_orca(procs, work, speech)
    log.wait("Orca starting", 0, lambda heard: heard, orca, seconds=90)
    note("Orca up on %s; it said %s" % (display, log.since(0)))

    # ---- The window and its focused button ----
    program_env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if name in ORIGINAL_ENV:
            program_env[name] = ORIGINAL_ENV[name]
    if "LSAN_OPTIONS" in program_env:
        program_env["LSAN_OPTIONS"] = screen_reader_suppressions(program_env["LSAN_OPTIONS"], work)
        # Whole allocation stacks, through Qt's frames, for the suppression to match.
        program_env["ASAN_OPTIONS"] = ":".join(
            filter(None, [program_env.get("ASAN_OPTIONS"), "fast_unwind_on_malloc=0"]))
    mark = log.mark()
    program = procs.start("program", [program_path], env=program_env)
    heard = log.wait("the window and its quit button", mark,
                     lambda heard: spoken(heard, "終了") is not None, program, seconds=90)
    REPORT.append(("window", heard))
    check(spoken(heard, CAPTION) is not None, "the window's caption was not spoken: %s" % heard)
    check_button(heard[spoken(heard, "終了")], "終了", "X")
    note("window: %s" % heard)

    win = poll("the main window's X id", 30, lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % CAPTION],
        capture_output=True, text=True, timeout=20).stdout.split(), alive=program)[0]

    def key(name):
        subprocess.run(["xdotool", "key", "--window", win, name], check=True, timeout=20)

    mark = log.mark()
    key("Tab")
    heard = log.wait("Tab to the start button", mark,
                     lambda heard: spoken(heard, "開始") is not None, program)
    REPORT.append(("Tab", heard))
    check_button(heard[spoken(heard, "開始")], "開始", "B")
    note("Tab: %s" % heard)

    # ---- The game starts: the score and the right answers ----
    mark = log.mark()
    key("b")
    heard = log.wait("the score at the start", mark,
                     lambda heard: spoken(heard, "0点") is not None, program)
    REPORT.append(("start", heard))
    note("start: %s" % heard)

    # ---- Questions 1 to 19: a click on a name ----
    # The window manager's frame leaves the window its own client height.
    client_height = int(re.search(r"Height: *(\d+)", subprocess.run(
        ["xwininfo", "-id", win], capture_output=True, text=True, timeout=20).stdout).group(1))

    def click_choice(index):
        cx, cy, cw, ch = rect("Choice%d" % index, client_height)
        subprocess.run(["xdotool", "mousemove", "--window", win, str(cx + cw // 2),
                        str(cy + ch // 2), "click", "1"], check=True, timeout=20)

    def review(keysym, what):
        mark = log.mark()
        key(keysym)
        return log.wait(what, mark, lambda heard: heard, program)

    # Question 1 without sight: Orca's flat review reads the list line by
    # line (KP_9), every name in it; back on the line of "01 北海道" (KP_7),
    # item by item (KP_6) to it, and Orca's left click (KP_Divide) chooses it.
    def answer_by_review(name):
        heard_names = set()
        lines = []
        while len(heard_names) < len(NAMES) + 1 and len(lines) < 20:
            lines.append(" ".join(review("KP_Page_Up", "the next line in Orca's review")))
            heard_names |= {n for n in NAMES + [EMPTY_CHOICE] if n in lines[-1]}
        check(len(heard_names) == len(NAMES) + 1, "Orca's review read %d of the 48 names: %s"
              % (len(heard_names), lines))
        REPORT.append(("review", lines))
        note("Orca's review, line by line: %s" % lines)
        while name not in lines[-1]:
            check(len(lines) < 40, "no way back to %s in Orca's review: %s" % (name, lines))
            lines.append(" ".join(review("KP_Home", "the line before in Orca's review")))
        for _ in range(10):
            if review("KP_Right", "the next item in Orca's review")[0].startswith(name):
                break
        else:
            raise Failure("Orca's review does not reach %s" % name)
        key("KP_Divide")

    right = 0
    for question in range(1, QUESTIONS):
        name = NAMES[question - 1]
        mark = log.mark()
        if question == 1:
            answer_by_review(name)
            mark = log.mark()
        else:
            click_choice(question)
        # A wrong answer: the box's text; a right one: the new score.
        heard = log.wait("question %d: a box or a score after a click on %s" % (question, name),
                         mark, lambda heard: spoken(heard, "でした") is not None
                         or spoken(heard, "%d／%d" % (right + 1, question)) is not None, program)
        note("question %d, %s clicked: %s" % (question, name, heard))
        clicked = spoken(heard, name)
        check(clicked is not None, "question %d: the clicked %s was not spoken: %s"
              % (question, name, heard))
        box = spoken(heard, "でした")
        if box is None:
            right += 1
            score = spoken(heard, "点")
            check(score is not None and clicked <= score,
                  "question %d: a right answer's score not spoken after %s: %s"
                  % (question, name, heard))
            REPORT.append(("right answer %d" % question, heard))
            continue
        text = heard[box]
        check(re.search(r"\d\d \S+でした", text) and not re.search(r"\d\d \S \S", text),
              "question %d: the box's text is spoken as %r" % (question, text))
        check(clicked <= box, "question %d: %s spoken after the box: %s" % (question, name, heard))
        check(spoken(heard[:box + 1], BOX_TITLE) is not None or BOX_TITLE in text,
              "question %d: the box's title was not spoken: %s" % (question, heard))
        if question == 1:
            REPORT.append(("wrong answer", heard))
        mark = log.mark()
        key("Return")
        heard = log.wait("question %d: the right answers after the box" % question, mark,
                         lambda heard: spoken(heard, "%d／%d" % (right, question)) is not None,
                         program)
        if question == 1:
            REPORT.append(("box closed", heard))
    note("%d questions answered by a click, %d of them right; each box's text spoken"
         % (QUESTIONS - 1, right))

    # ---- Question 20: a time-out ----
    mark = log.mark()
    heard = log.wait("the time-out's box", mark, lambda heard: spoken(heard, "でした") is not None,
                     program, seconds=WAIT + 30)
    REPORT.append(("time-out", heard))
    box = spoken(heard, "でした")
    seconds = [u for u in heard[:box] if "秒" in u]
    check(seconds, "no seconds spoken before the time-out's box: %s" % heard)
    note("time-out: %s" % heard)
    mark = log.mark()
    key("Return")
    heard = log.wait("the right answers at the end", mark,
                     lambda heard: spoken(heard, "%d／%d" % (right, QUESTIONS)) is not None,
                     program)
    REPORT.append(("end", heard))

    # Orca kept up: it dropped nothing it had queued. Orca 43 prunes its
    # queue when it holds more than 50 events, and ignores what comes when it
    # holds more than 100: the window's notifications go with them. Orca 48
    # drops a queued event when a later one of the same object comes (a
    # notification shown again before Orca spoke it).
    with log.changed:
        dropped = [line for line in log.lines
                   if " events pruned" in line or "Ignoring event type due to deluge" in line
                   or ("obsoleted by" in line and "notification" in line)]
    check(not dropped, "Orca fell behind and dropped what it had queued: %s" % dropped[:3])

    # The quit key, unless the program has ended already: after a time-out
    # the quit button holds the focus as the box closes, and the Enter that
    # closed it may press the button too (Debian 13).
    if program.poll() is None:
        subprocess.run(["xdotool", "key", "--window", win, "x"], timeout=20)
    status = program.wait(timeout=60)
    check(status == 0, "exit code %s after the quit key" % status)



def screen_reader_suppressions(options, work):
    """LSAN_OPTIONS whose suppressions also hold tests/lsan-screenreader.supp:
    what Qt's AT-SPI bridge leaves when a screen reader listens to the keys."""
    extra = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan-screenreader.supp")
    parts = options.split(":")
    given = [p[len("suppressions="):] for p in parts if p.startswith("suppressions=")]
    combined = os.path.join(work, "lsan.supp")
    with open(combined, "w") as out:
        for path in given + [extra]:
            with open(path) as f:
                out.write(f.read() + "\n")
    return ":".join([p for p in parts if not p.startswith("suppressions=")]
                    + ["suppressions=" + combined])

def check(condition, message):
    if not condition:
        raise Failure(message)


def check_button(utterance, name, key):
    """A button spoken by its name and role, its key not in the name; Orca 43
    speaks the key binding's accelerator after the role, Orca 48 does not."""
    check(re.match(r"%s (push )?button\b" % name, utterance),
          "the button %s is spoken as %r" % (name, utterance))
    if ORCA_VERSION < (44,):
        check(re.search(r"button %s\b" % key, utterance),
              "the button %s's key %s is not spoken: %r" % (name, key, utterance))


def report(procs):
    for step, heard in REPORT:
        print("-- heard at %s: %s" % (step, heard), file=sys.stderr)
    print("---- program output\n" + procs.log("program"), file=sys.stderr)
    keep = os.environ.get("KENMEI_TEST_KEEP")
    if keep:
        os.makedirs(keep, exist_ok=True)
        for name in ("orca-debug.log", "orca.log", "program.log"):
            path = os.path.join(procs.work, name)
            if os.path.exists(path):
                shutil.copy(path, os.path.join(keep, name))
        print("---- Orca's log and the program's kept in %s" % keep, file=sys.stderr)


ORIGINAL_ENV = dict(os.environ)
LAUNCHER = None
ORCA_VERSION = ()
REPORT = []


def main():
    global LAUNCHER, ORCA_VERSION
    if len(sys.argv) != 2:
        print("usage: orca_end_to_end.py PROGRAM", file=sys.stderr)
        return 2
    program_path = os.path.abspath(sys.argv[1])
    LAUNCHER = require((("orca", "orca"), ("speech-dispatcher", "speech-dispatcher"),
                        ("/usr/lib/speech-dispatcher-modules/sd_espeak-ng",
                         "speech-dispatcher-espeak-ng"), ("openbox", "openbox"),
                        ("xprop", "x11-utils"), ("xwininfo", "x11-utils"), ("pgrep", "procps")))
    # Orca runs once per user: it will not start beside the user's own.
    if subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"],
                      capture_output=True, timeout=30).returncode == 0:
        skip("Orca is already running for this user; it runs once per user")
    version = re.search(r"(\d+)\.(\d+)", subprocess.run(
        ["orca", "--version"], capture_output=True, text=True, timeout=60).stdout)
    ORCA_VERSION = tuple(int(part) for part in version.groups()) if version else (0,)
    if not os.access(program_path, os.X_OK):
        print("FAIL: no program at", program_path, file=sys.stderr)
        return 1

    return run_test("kenmei-orca.", OVERALL_SECONDS,
                    lambda work, procs: run(program_path, work, procs), report)


if __name__ == "__main__":
    sys.exit(main())

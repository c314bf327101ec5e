#!/usr/bin/python3
"""What a screen reader sees of the real program, read over AT-SPI.

Starts, each of its own: an X server (Xvfb, no window manager), a D-Bus
session bus, the accessibility bus (at-spi-bus-launcher, which brings up
at-spi2-registryd) with org.a11y.Status.IsEnabled switched on, and the
program. Then, as an assistive technology would, through pyatspi:
  - the window is a frame named by its caption, its buttons push buttons
    named without their keys, which are their key bindings; the choice list a grouping
    named by its caption that holds 48 radio buttons named "空の選択肢",
    "01 北海道" ... "47 沖縄県"; the status fields and the instructions are
    labels whose text is their caption;
  - the checked state follows the selection: a mouse click (XTest) and the
    radio button's own action each move it; a new question clears it;
  - during a question the seconds field counts down, and the program says so
    with name-changed events only (no text-changed events, ten a second);
  - a wrong choice brings up the reveal box as an alert that reads its text
    without the list's padding ("47 沖縄県でした"); pressing its OK goes
    on, and the quit button ends the program with exit code 0.

Usage: atspi_end_to_end.py PROGRAM
Exit status 77 (skipped) where a tool or Python module is missing.
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "harness"))
from harness import (Failure, note, poll, rect, run_test,  # noqa: E402
                     start_x_server)
from session import (clean_environment, require, start_accessibility_bus,  # noqa: E402
                     start_session_bus)

CAPTION = "都道府県のシルエットを見てどこか答える"
LIST_CAPTION = "都道府県　ＪＩＳコード"
EMPTY_CHOICE = "空の選択肢"
INSTRUCTIONS = "\n".join([
    "開始ボタンを押してください", "", "",
    "都道府県のシルエットが現れます", "",
    "下のリストの中から正しい名前を", "",
    "選んでクリックしてください", "",
    "ただし，島や湖は消えています",
])
# The 47 prefectures in the order of their JIS codes.
PREFECTURES = """
    北海道 青森県 岩手県 宮城県 秋田県 山形県 福島県 茨城県 栃木県 群馬県
    埼玉県 千葉県 東京都 神奈川県 新潟県 富山県 石川県 福井県 山梨県 長野県
    岐阜県 静岡県 愛知県 三重県 滋賀県 京都府 大阪府 兵庫県 奈良県 和歌山県
    鳥取県 島根県 岡山県 広島県 山口県 徳島県 香川県 愛媛県 高知県 福岡県
    佐賀県 長崎県 熊本県 大分県 宮崎県 鹿児島県 沖縄県""".split()
CHOICE_NAMES = [EMPTY_CHOICE] + ["%02d %s" % (i + 1, n) for i, n in enumerate(PREFECTURES)]
OVERALL_SECONDS = 300  # the whole test, however slow the machine (sanitizers)


class Reader:
    """The assistive technology: reads the program's tree over AT-SPI."""

    def __init__(self, pyatspi, program):
        self.a = pyatspi
        self.program = program

    @staticmethod
    def fresh(node):
        # libatspi keeps what it read until it handles the program's events;
        # this test reads what the program says now.
        try:
            node.clearCache()
        except Exception:
            pass
        return node

    def application(self):
        desktop = self.a.Registry.getDesktop(0)
        self.fresh(desktop)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.program.pid:
                    return app
            except Exception:
                continue
        return None

    def role(self, node):
        return self.fresh(node).getRole()

    def name(self, node):
        return self.fresh(node).name

    def states(self, node):
        return set(self.fresh(node).getState().getStates())

    def children(self, node):
        self.fresh(node)
        return [node.getChildAtIndex(i) for i in range(node.childCount)]

    def all_below(self, node):
        found = []
        for child in self.children(node):
            if child is not None:
                found.append(child)
                found.extend(self.all_below(child))
        return found

    def press(self, node, action_name="Press"):
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        for i, name in enumerate(names):
            if name.lower() == action_name.lower():
                if not action.doAction(i):
                    raise Failure("action %s of %r refused" % (name, self.name(node)))
                return
        raise Failure("%r has no action %s (it has %s)" % (self.name(node), action_name, names))


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(program_path, work, procs):
    display = start_x_server(procs)
    os.environ["DISPLAY"] = display
    note("Xvfb on %s" % display)

    clean_environment(work, display)
    start_session_bus(procs, work)
    start_accessibility_bus(procs, LAUNCHER)
    note("session bus and accessibility bus up, accessibility switched on")

    program_env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if name in ORIGINAL_ENV:
            program_env[name] = ORIGINAL_ENV[name]
    program = procs.start("program", [program_path], env=program_env)

    import pyatspi  # after the environment points at this test's buses
    from gi.repository import GLib

    reader = Reader(pyatspi, program)

    # ---- The window ----
    app = poll("the program on the accessibility bus", 90, reader.application, step=0.2,
               alive=program)

    def frame():
        for child in reader.children(app):
            if child is not None and reader.name(child) == CAPTION:
                return child
        return None

    window = poll("the main window in the tree", 60, frame, step=0.2, alive=program)
    check(reader.role(window) == pyatspi.ROLE_FRAME,
          "the main window's role is %s, not frame" % window.getRoleName())
    note("the main window is a frame named %s" % CAPTION)

    def choices_ready():
        nodes = reader.all_below(window)
        radios = [n for n in nodes if reader.role(n) == pyatspi.ROLE_RADIO_BUTTON]
        return (nodes, radios) if len(radios) >= 48 else None

    nodes, radios = poll("48 radio buttons", 60, choices_ready, step=0.5, alive=program)
    names = [reader.name(r) for r in radios]
    check(len(radios) == 48, "%d radio buttons, not 48" % len(radios))
    check(names == CHOICE_NAMES, "radio buttons named %s" % names)
    check(not any(reader.role(n) == pyatspi.ROLE_CHECK_BOX for n in nodes),
          "a check box is left in the window")

    group = radios[0].parent
    check(all(r.parent == group for r in radios), "the radio buttons have different parents")
    check(reader.name(group) == LIST_CAPTION, "the choice list is named %r" % reader.name(group))
    # Qt's grouping role, the role of its own group boxes: Qt 6.4's AT-SPI
    # bridge passes it on as a panel, later bridges as a grouping.
    check(reader.role(group) in (pyatspi.ROLE_GROUPING, pyatspi.ROLE_PANEL),
          "the choice list's role is %s" % group.getRoleName())
    note("48 radio buttons %s ... %s in a grouping %s" % (names[0], names[-1], LIST_CAPTION))

    labels = {reader.name(n): n for n in nodes if reader.role(n) == pyatspi.ROLE_LABEL}
    for caption in ("      点", "      秒", "／", INSTRUCTIONS):
        check(caption in labels, "no label with the text %r; labels: %s" % (caption, list(labels)))
        text = labels[caption].queryText()
        check(text.getText(0, -1) == caption,
              "the label %r has the text %r" % (caption, text.getText(0, -1)))
    seconds_field = labels["      秒"]
    buttons = {reader.name(n): n for n in nodes if reader.role(n) == pyatspi.ROLE_PUSH_BUTTON}
    check(set(buttons) >= {"開始", "終了"}, "push buttons: %s" % list(buttons))
    # Their keys, typed alone or with Alt, as AT-SPI's key binding of their
    # press: the mnemonic, no path to it, the accelerator.
    for name, key in (("開始", "B"), ("終了", "X")):
        binding = buttons[name].queryAction().getKeyBinding(0)
        check(binding == "Alt+%s;;%s" % (key, key), "%s's key binding is %r" % (name, binding))
    note("the status fields and the instructions are labels with their captions")

    # ---- The checked state follows the selection ----
    def checked():
        return [i for i, r in enumerate(radios) if pyatspi.STATE_CHECKED in reader.states(r)]

    check(checked() == [], "choices checked at start: %s" % checked())

    win = poll("the main window's X id", 30, lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % CAPTION],
        capture_output=True, text=True, timeout=20).stdout.split(), alive=program)[0]

    def click_choice(index, button=1):
        cx, cy, cw, ch = rect("Choice%d" % index)
        x, y = cx + cw // 2, cy + ch // 2
        subprocess.run(["xdotool", "mousemove", "--window", win, str(x), str(y), "click",
                        str(button)], check=True, timeout=20)

    click_choice(5)
    poll("choice 5 checked after a click on it", 20, lambda: checked() == [5], alive=program)
    reader.press(radios[13])
    poll("choice 13 checked after its action", 20, lambda: checked() == [13], alive=program)
    click_choice(13)  # the marked choice: nothing changes
    # A right-button press on choice 20 gives it the focus and clicks nothing;
    # the program takes it after the click on choice 13, so once choice 20 has
    # the focus, the click on 13 has had its effect.
    click_choice(20, button=3)
    poll("the focus on choice 20 after a right-button press", 20,
         lambda: pyatspi.STATE_FOCUSED in reader.states(radios[20]), alive=program)
    check(checked() == [13], "after a click on the marked choice: %s" % checked())
    note("the checked state moved with a click and with the radio button's action")

    # ---- The seconds field counts down, and says so ----
    events = []

    def on_event(event):
        try:
            if event.source == seconds_field:
                # The name as it is when the event is handled: a rename's
                # data is the field itself.
                events.append((event.type, reader.name(seconds_field)))
        except Exception:
            pass

    kinds = ("object:property-change:accessible-name", "object:text-changed")
    pyatspi.Registry.registerEventListener(on_event, *kinds)
    context = GLib.MainContext.default()

    def pump(seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while context.iteration(False):
                pass
            time.sleep(0.02)

    pump(1.0)  # the program learns that a reader listens for these events
    reader.press(buttons["開始"])

    def seconds_left():
        text = reader.name(seconds_field).strip()
        if not text.endswith("秒"):
            return None
        try:
            return float(text[:-1])
        except ValueError:
            return None

    poll("a question's seconds", 20, lambda: (seconds_left() or 0) > 0, alive=program)
    first = seconds_left()
    check(checked() == [], "the new question left choices checked: %s" % checked())
    # However long the reader took to look: at most a question's 30 seconds.
    check(0 < first <= 30.0, "a question shows %s seconds" % first)

    def heard_enough():
        pump(0.2)
        return sum(1 for kind, _ in events if kind.startswith(kinds[0])) >= 5

    poll("five changes of the seconds field heard", 30, heard_enough, step=0, alive=program)
    # Renamed only: ten text changes a second would fill a screen reader's queue.
    texts = [kind for kind, _ in events if kind.startswith(kinds[1])]
    check(not texts, "the seconds field told %d text changes in %d renames"
          % (len(texts), len(events) - len(texts)))
    later = seconds_left()
    check(later is not None and later < first,
          "the seconds field did not count down: %s, then %s" % (first, later))
    # A caption change is heard as the new name, each one second less.
    names_heard = [str(data) for kind, data in events if kind.startswith(kinds[0])]
    check(len(names_heard) >= 5, "%d name-changed events for the seconds field" % len(names_heard))
    values = [float(t.strip()[:-1]) for t in names_heard if t.strip().endswith("秒")]
    check(len(values) == len(names_heard) and values == sorted(values, reverse=True)
          and values[0] > values[-1],
          "the names heard do not count down: %s" % names_heard)
    note("seconds %.1f, then %.1f; %d renames heard, %r to %r, no text changes"
         % (first, later, len(names_heard), names_heard[0], names_heard[-1]))
    pyatspi.Registry.deregisterEventListener(on_event, *kinds)

    # ---- The reveal box is an alert ----
    reader.press(radios[0])  # the empty choice is never the answer

    def alert():
        for child in reader.children(app):
            if child is not None and reader.role(child) == pyatspi.ROLE_ALERT:
                return child
        return None

    box = poll("the reveal box as an alert", 30, alert, step=0.2, alive=program)
    at_answer = seconds_left()
    below = reader.all_below(box)
    # The reveal text as a listener needs it, without the list's padding.
    check(any(re.fullmatch(r"\d\d \S+でした", reader.name(n)) for n in below),
          "the alert does not read the reveal text: %s" % [reader.name(n) for n in below])
    ok = [n for n in below if reader.role(n) == pyatspi.ROLE_PUSH_BUTTON and reader.name(n) == "OK"]
    check(len(ok) == 1, "the alert has no single OK button")
    reader.press(ok[0])
    poll("the reveal box closed", 30, lambda: alert() is None, step=0.2, alive=program)
    poll("the next question", 20, lambda: (seconds_left() or 0) > at_answer, alive=program)
    note("a wrong choice brought the reveal box, an alert; its OK closed it")

    # ---- The quit button ends the program ----
    reader.press(buttons["終了"])
    try:
        status = program.wait(timeout=60)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end on its quit button")
    if status != 0:
        raise Failure("exit code %s after the quit button:\n%s" % (status, procs.log("program")))
    note("the quit button ended the program with exit code 0")


ORIGINAL_ENV = dict(os.environ)
LAUNCHER = None


def main():
    global LAUNCHER
    if len(sys.argv) != 2:
        print("usage: atspi_end_to_end.py PROGRAM", file=sys.stderr)
        return 2
    program_path = os.path.abspath(sys.argv[1])
    LAUNCHER = require()
    if not os.access(program_path, os.X_OK):
        print("FAIL: no program at", program_path, file=sys.stderr)
        return 1

    return run_test("kenmei-atspi.", OVERALL_SECONDS,
                    lambda work, procs: run(program_path, work, procs),
                    lambda procs: print("---- program output\n" + procs.log("program"),
                                        file=sys.stderr))


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""The real program under a Wayland compositor, natively and through XWayland.

Starts, each of its own: an X server (Xvfb) and in it a compositor with its
X11 backend and software rendering, with XWayland for X11 programs: weston
(with its X window manager), KDE Plasma's KWin or GNOME's mutter. Then it
drives the compositor's window from outside with XTest, as a player at the
compositor's screen would, and reads what the screen shows. For each of
the two ways of reaching the compositor (Qt's wayland platform, and Qt's xcb
platform on XWayland):
  - the program starts and its window shows;
  - b starts a game and a whole question plays: the silhouette moves across
    the map until the time runs out and the reveal box comes up;
  - then two wrong answers bring up the box;
  - for each of the three boxes, a click on the main window beside it leaves
    the box where it was, on top, and the game frozen; the keyboard stays
    with the box: Escape, Space and Enter in turn close it;
  - every key goes out only once the compositor has given the keyboard to
    the window or box it is meant for, as a player waits for that: a native
    Wayland program says so itself, under KENMEI_REPORT_KEYBOARD; for an X11
    program XWayland's input focus on the main window tells;
  - after the last, the game goes on; Enter and Space then change
    nothing, also 3 s later; Tab then Enter quits with exit code 0;
  - in a second run, Alt+X quits with exit code 0; natively, also LEAVINGS
    times more, each time within 20 s, with the pointer moving over the window
    as the program ends;
  - nothing is written on standard error in normal play.
And with no compositor behind WAYLAND_DISPLAY, the program ends with exit code
1 and one line on standard error.

Usage: wayland_end_to_end.py [--kwin|--mutter] [--instant-clicks] PROGRAM [wayland|xcb ...]
  --kwin: under KDE Plasma's compositor (Debian package kwin-wayland)
  --mutter: under GNOME's compositor (Debian package mutter), in a mount and
      network namespace of its own (unshare)
  --instant-clicks: every click released at once, as no hand clicks (the
      test itself holds the button down for 100 ms, as a hand does)
  wayland, xcb: the platforms to play on (both, by default)
Exit status 77 (skipped) where the compositor, Xwayland, Qt's wayland plugin,
Xvfb, xdotool, xwd, xauth or xdpyinfo is missing.
"""

import glob
import os
import shutil
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "harness"))
from harness import (Failure, Shot, find_tool, note, poll, rect, run_test, skip,  # noqa: E402
                     start_x_server, wait_exit)

OVERALL_SECONDS = 420  # the whole test, however slow the machine (sanitizers)
SCREEN = (1280, 1024)
CAPTION = "都道府県のシルエットを見てどこか答える"
AQUA = (0, 255, 255)
BLACK = (0, 0, 0)
BACKGROUND = (32, 48, 64)
# Where the pointer rests between clicks, with room for its picture.
POINTER_CORNER = (0, 0, 48, 48)
# How often the native program is started and left with Alt+X while the
# pointer moves over its window: Qt 6.4's Wayland plugin, taken down as the
# program ends, hung in about one such end of five (KWin and weston, 20 each).
LEAVINGS = 15
WESTON_INI = """[core]
idle-time=0

[shell]
background-color=0xff203040
panel-position=none
locking=false
animation=none
startup-animation=none
close-animation=none
focus-animation=none
"""


def xdo(display, *args):
    try:
        done = subprocess.run(["xdotool"] + list(args), env=dict(os.environ, DISPLAY=display),
                              capture_output=True, timeout=20)
    except subprocess.TimeoutExpired:
        raise Failure("xdotool %s took longer than 20 s" % " ".join(args))
    if done.returncode != 0:
        raise Failure("xdotool %s failed: %s" % (" ".join(args), done.stderr.decode()))


def claim_x_display(work):
    """An X display number of the test's own for a compositor's XWayland,
    with its lock file and its two listening sockets (the file and the
    abstract one), as an X server makes them. Returns the number and the
    sockets; the lock file and the socket file go when the test ends."""
    os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
    for number in range(200, 400):
        lock = "/tmp/.X%d-lock" % number
        try:
            fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            continue
        os.write(fd, b"%10d\n" % os.getpid())
        os.close(fd)
        path = "/tmp/.X11-unix/X%d" % number
        sockets = []
        try:
            for address in (path, "\0" + path):
                sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                sock.bind(address)
                sock.listen(16)
                sock.set_inheritable(True)
                sockets.append(sock)
        except OSError:
            for sock in sockets:
                sock.close()
            os.unlink(lock)
            continue
        with open(os.path.join(work, "x-display-files"), "w") as f:
            f.write("%s\n%s\n" % (lock, path))
        return number, sockets
    raise Failure("no free X display number for XWayland")


def release_x_display(work):
    try:
        with open(os.path.join(work, "x-display-files")) as f:
            for name in f.read().split():
                try:
                    os.unlink(name)
                except OSError:
                    pass
    except OSError:
        pass


class Compositor:
    """A Wayland compositor nested in an Xvfb of the test's own, with an X
    server (XWayland) for X11 programs: weston, KDE's KWin or GNOME's mutter."""

    def __init__(self, procs, work, kind):
        self.procs = procs
        self.work = work
        self.kind = kind
        self.instant_clicks = False
        self.display = start_x_server(procs, "%dx%d" % SCREEN)
        self.runtime = os.path.join(work, "run")
        os.mkdir(self.runtime, 0o700)
        self.socket = "kenmei-wayland-0"
        env = dict(os.environ, DISPLAY=self.display, XDG_RUNTIME_DIR=self.runtime)
        env.pop("WAYLAND_DISPLAY", None)
        pass_fds = ()
        said = None
        if kind == "weston":
            ini = os.path.join(work, "weston.ini")
            with open(ini, "w") as f:
                f.write(WESTON_INI)
            argv = ["weston", "--config=" + ini, "--backend=x11-backend.so", "--use-pixman",
                    "--width=%d" % SCREEN[0], "--height=%d" % SCREEN[1],
                    "--socket=" + self.socket, "--xwayland"]
            said = "xserver listening on display"
        elif kind == "kwin":
            # The package gives kwin_wayland the capability to raise its own
            # limits, which a container refuses to exec: a copy runs without.
            kwin = os.path.join(work, "kwin_wayland")
            shutil.copy(find_tool("kwin_wayland"), kwin)
            # Its XWayland on sockets of the test's own, else it takes :0.
            number, sockets = claim_x_display(work)
            self.xwayland = ":%d" % number
            self.xauthority = os.path.join(work, "xwayland.xauth")
            open(self.xauthority, "wb").close()
            subprocess.run(["xauth", "-q", "-f", self.xauthority, "add", self.xwayland, ".",
                            subprocess.run(["mcookie"], capture_output=True, text=True,
                                           check=True).stdout.strip()], check=True)
            pass_fds = tuple(sock.fileno() for sock in sockets)
            # Its settings and caches in the test's folder; painted with
            # QPainter, no GPU needed.
            for folder in ("config", "data", "cache"):
                os.mkdir(os.path.join(work, folder))
            env.update(KWIN_COMPOSE="Q", HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
                       XDG_DATA_HOME=os.path.join(work, "data"),
                       XDG_CACHE_HOME=os.path.join(work, "cache"))
            for name in ("QT_QPA_PLATFORM", "XAUTHORITY"):
                env.pop(name, None)
            argv = ["dbus-run-session", "--", kwin, "--x11-display", self.display,
                    "--width", str(SCREEN[0]), "--height", str(SCREEN[1]),
                    "--socket", self.socket, "--no-lockscreen", "--xwayland",
                    "--xwayland-display", self.xwayland,
                    "--xwayland-xauthority", self.xauthority]
            for fd in pass_fds:
                argv += ["--xwayland-fd", str(fd)]
        else:
            # A session bus of its own, which mutter needs.
            env["MUTTER_DEBUG_DUMMY_MODE_SPECS"] = "%dx%d" % SCREEN
            argv = ["dbus-run-session", "--", "mutter", "--wayland", "--nested",
                    "--wayland-display=" + self.socket]
            said = "Using public X11 display"
        self.server = procs.start(kind, argv, env=env, pass_fds=pass_fds)
        if kind == "kwin":
            for sock in sockets:
                sock.close()

        def ready():
            if not os.path.exists(os.path.join(self.runtime, self.socket)):
                return None
            if said is None:
                done = subprocess.run(["xdpyinfo", "-display", self.xwayland],
                                      env=dict(os.environ, XAUTHORITY=self.xauthority),
                                      capture_output=True, timeout=60)
                return self.xwayland if done.returncode == 0 else None
            for line in procs.log(kind, 100000).splitlines():
                if said in line:
                    return line.split(said, 1)[1].split()[0].strip(",")
            return None

        self.xwayland = poll("%s and its X server" % kind, 60, ready, step=0.1,
                             alive=self.server)
        # The compositor has drawn its first frame over the screen (KWin's
        # own ground is black).
        if kind != "kwin":
            poll("%s's first frame" % kind, 30,
                 lambda: Shot(self.display).rgb(SCREEN[0] // 2, 4) != (0, 0, 0),
                 step=0.2, alive=self.server)
        note("%s on %s: Wayland socket %s, XWayland on %s" %
             (kind, self.display, self.socket, self.xwayland))

    def program_env(self, platform):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                            "DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE")}
        # No session bus in this desktop: libdbus is told so, rather than
        # looking for one through the X server.
        env.update(XDG_RUNTIME_DIR=self.runtime, LC_ALL="C.UTF-8",
                   DBUS_SESSION_BUS_ADDRESS="disabled:")
        if platform == "wayland":
            # The program says on standard output what holds its keyboard.
            env.update(WAYLAND_DISPLAY=self.socket, QT_QPA_PLATFORM="wayland",
                       XDG_SESSION_TYPE="wayland", KENMEI_REPORT_KEYBOARD="1")
        else:
            env.update(DISPLAY=self.xwayland, QT_QPA_PLATFORM="xcb")
            # mutter lets X11 programs in with the cookie it wrote, KWin with
            # the one the test gave it.
            cookies = glob.glob(os.path.join(self.runtime, ".mutter-Xwaylandauth.*"))
            if cookies:
                env["XAUTHORITY"] = cookies[0]
            elif self.kind == "kwin":
                env["XAUTHORITY"] = self.xauthority
        return env

    def shot(self):
        return Shot(self.display)

    def wait_keyboard(self, platform, process, step, holder="window"):
        """Waits until the compositor has given the keyboard to `holder` (the
        main "window" or the reveal "box") before `step` sends keys: for an
        X11 program XWayland's input focus on the main window; a native
        Wayland program alone hears of its keyboard, and says what holds it
        (the last line "keyboard: HOLDER" it wrote on standard output)."""
        if platform == "wayland":
            said = []

            def holds():
                with open(process.keyboard_report) as f:
                    said[:] = [line for line in f.read().splitlines()
                               if line.startswith("keyboard: ")][-1:]
                return said == ["keyboard: " + holder]
            try:
                poll("%s: the %s to hold the keyboard" % (step, holder), 20, holds, step=0.05,
                     alive=process)
            except Failure as failure:
                raise Failure("%s; the program's last report: %s"
                              % (failure, said[0] if said else "none"))
            return
        if holder != "window":
            # XWayland's input focus tells nothing of a box: under KWin 6.3 it
            # had not come to the box 20 s after the click on the window. The
            # key goes out as it comes, and the box closing on it shows that
            # it reached the box.
            return
        env = dict(self.program_env(platform), LC_ALL="C.UTF-8")

        def focused():
            done = [subprocess.run(["xdotool"] + args, env=env, capture_output=True,
                                   text=True, timeout=20)
                    for args in (["getwindowfocus"],
                                 ["search", "--onlyvisible", "--name", "^%s$" % CAPTION])]
            focus = done[0].stdout.strip()
            return focus and focus in done[1].stdout.split()
        poll("%s: XWayland's keyboard focus on the window" % step, 20, focused, step=0.1,
             alive=process)

    def key(self, *keys, then=()):
        """Sends the keys, then runs the xdotool commands `then` at once."""
        xdo(self.display, "key", "--delay", "60", *keys, *then)

    def click(self, x, y):
        # Then the pointer goes back to the corner, out of the pictures read.
        # As a hand clicks: the pointer comes in over the window and stops
        # on the spot (XWayland under weston 14 passes a press to an X11
        # window only after a move within it), then presses and releases.
        xdo(self.display, "mousemove", str(x - 3), str(y - 3))
        time.sleep(0.1)
        xdo(self.display, "mousemove", str(x), str(y))
        time.sleep(0.2)
        xdo(self.display, "mousedown", "1")
        if not self.instant_clicks:
            time.sleep(0.1)  # a hand holds the button down a while
        xdo(self.display, "mouseup", "1")
        xdo(self.display, "mousemove", "1", "1")


class Window:
    """Where the window's client area stands on the screen, from its aqua
    upper part: the map on the left (keyed out to the window's aqua) and the
    instructions on aqua to the right."""

    def __init__(self, shot):
        box = shot.bbox(AQUA)
        if not box or box[2] < 800 or box[3] < 300:
            raise Failure("no window on the screen")
        self.left, self.top, self.width, self.upper_height = box
        self.list_top = self.top + self.upper_height
        self.upper = box
        # The whole client area: the upper part, then the choice list and the
        # bar, which keep their height.
        below = rect("Client")[3] - rect("RadioGroupKenmei")[1]
        self.client = (self.left, self.top, self.width, self.upper_height + below)
        # The whole window with its frame, which changes as it becomes
        # active or inactive.
        self.frame = (self.left - 12, self.top - 40, self.width + 24, self.upper_height + below + 52)

    def choice(self, index):
        """A point on the choice's radio mark, 8 pixels into its cell."""
        x, y, _, h = rect("Choice%d" % index)
        return (self.left + x + 8, self.list_top + y - rect("RadioGroupKenmei")[1] + h // 2)

    def map_point(self):
        return (self.left + 30, self.top + 30)

    def view_left(self, shot):
        box = shot.bbox(BLACK, self.upper)
        return box[0] if box else None


def inside(x, y, rect):
    return rect[0] <= x < rect[0] + rect[2] and rect[1] <= y < rect[1] + rect[3]


def box_pixels(shot, window):
    """The pixels of a box over the screen: light grey ones in the window's
    upper part (which holds only aqua, yellow, red and black) and beside the
    window and its frame, where the compositor's background is dark."""
    greys = set(shot.value((v, v, v)) for v in range(200, 256))
    found = []
    for y in range(shot.height):
        row = shot.rows[y]
        if not any(v in row for v in greys):
            continue
        for x, v in enumerate(row):
            if v in greys and not inside(x, y, POINTER_CORNER) and (
                    inside(x, y, window.upper) or not inside(x, y, window.frame)):
                found.append((x, y))
    return found


def bounds(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


def show_window(comp, procs, program, platform, name):
    # Its standard output apart from its standard error (which must stay
    # empty): the native program's reports of its keyboard.
    report = os.path.join(comp.work, name + "-keyboard.log")
    with open(report, "wb") as out:
        process = procs.start(name, [program], env=comp.program_env(platform), stdout=out)
    process.keyboard_report = report
    # As a player waits: the window shown, drawn, and where it stays (an X11
    # program moves its window once the frame is known, late on a loaded
    # machine): the same place in two looks half a second apart.
    seen = []

    def settled():
        try:
            window = Window(comp.shot())
        except Failure:
            seen.clear()
            return None
        place = (window.left, window.top, window.width, window.upper_height)
        same = seen == [place]
        seen[:] = [place]
        return window if same else None

    window = poll("the window on the screen, settled (%s)" % platform, 60, settled, step=0.5,
                  alive=process)
    return process, window


def check_quiet(procs, name):
    err = procs.log(name)
    if err.strip():
        raise Failure("%s: the program wrote on standard error:\n%s" % (name, err))


def play(comp, procs, program, platform):
    name = "program-" + platform
    process, window = show_window(comp, procs, program, platform, name)
    # The outer size is 913 wide: no frame that is drawn leaves less than the
    # layout's own width.
    if window.width < rect("Client")[2]:
        raise Failure("the window's client area is %d wide, less than %d" % (window.width, rect("Client")[2]))
    note("%s: the window's client area starts at (%d, %d), %d wide" %
         (platform, window.left, window.top, window.width))

    def box_up(what, seconds):
        def probe():
            points = box_pixels(comp.shot(), window)
            return points if len(points) >= 1500 else None
        return poll(what, seconds, probe, step=0.2, alive=process)

    def box_gone(what):
        poll(what, 20, lambda: len(box_pixels(comp.shot(), window)) < 200,
             step=0.1, alive=process)

    # A click on the map makes the window active; b starts a game.
    comp.click(*window.map_point())
    comp.wait_keyboard(platform, process, "b")
    comp.key("b")
    lefts = []

    def moved():
        left = window.view_left(comp.shot())
        if left is not None and (not lefts or left != lefts[-1]):
            lefts.append(left)
        return len(lefts) >= 3
    poll("the silhouette moving", 30, moved, step=0.3, alive=process)
    if lefts != sorted(lefts):
        raise Failure("the silhouette moved %s, not to the right" % lefts)
    note("%s: b started a game; the silhouette moves right: %s" % (platform, lefts))

    def click_beside(points, what):
        """A click on the main window beside the box: the box stays on top,
        the game frozen, and the keyboard stays with the box."""
        box = bounds(points)
        spot = window.map_point()
        if inside(spot[0], spot[1], box):
            spot = (window.left + window.width - 30, window.top + window.upper_height - 30)
        before = comp.shot()
        comp.click(*spot)
        time.sleep(1.0)  # what the click would change, a compositor shows within this
        after = comp.shot()
        after_points = set(box_pixels(after, window))
        kept = sum(1 for p in points if p in after_points) / float(len(points))
        if kept < 0.95:
            raise Failure("%s: a click on the main window took %.0f %% of the box's pixels away:"
                          " it was hidden" % (what, 100 * (1 - kept)))
        # The box's own frame and title bar may change as the compositor moves
        # the activation about (KWin under XWayland): what counts is the window.
        around_box = (box[0] - 8, box[1] - 48, box[2] + 16, box[3] + 56)
        changed = [p for p in before.differing(after, window.client)
                   if not inside(p[0], p[1], around_box)]
        if changed:
            raise Failure("%s: the game went on while the box was up: %d pixels changed within %s"
                          % (what, len(changed), bounds(changed)))
        if process.poll() is not None:
            raise Failure("%s: the program ended on a click on the main window" % what)
        frame = window.frame
        overlap = (box[0] <= frame[0] + frame[2] and frame[0] <= box[0] + box[2] and
                   box[1] <= frame[1] + frame[3] and frame[1] <= box[1] + box[3])
        keep = os.environ.get("KENMEI_TEST_KEEP")
        if keep and what == "the time-out":
            # The screen with the box up, for a person to look at.
            picture = os.path.join(keep, "wayland-%s-%s-box.png" % (comp.kind, platform))
            subprocess.run(["import", "-window", "root", "-display", comp.display, picture],
                           capture_output=True, timeout=30)
        note("%s: %s: the box at %s (%s the window); a click on the window left it on top"
             " (%.1f %% unchanged) and the game frozen" %
             (platform, what, box, "over" if overlap else "beside", 100 * kept))

    # The first question plays until its time runs out; then two wrong
    # answers (the empty choice is never right), each box well before its
    # question could time out. Each box is clicked beside, on the window, and
    # closed by one of its keys, which must still reach it.
    if len(box_pixels(comp.shot(), window)) >= 200:
        raise Failure("a box is up before the question has timed out")
    for what, seconds, key in (("the time-out", 60, "Escape"), ("a wrong answer", 10, "space"),
                               ("another wrong answer", 10, "Return")):
        if what != "the time-out":
            comp.click(*window.choice(0))
        points = box_up("the reveal box after %s" % what, seconds)
        click_beside(points, what)
        comp.wait_keyboard(platform, process, "%s: %s" % (what, key), "box")
        comp.key(key)
        box_gone("%s: the box to close on %s after the click on the window (the keyboard"
                 " went to the window)" % (what, key))
        note("%s: %s: %s still reached the box and closed it" % (platform, what, key))

    # Nothing holds the focus: Enter and Space change nothing, now and later.
    start = window.view_left(comp.shot())
    comp.wait_keyboard(platform, process, "Enter and Space after the box")
    comp.key("Return", "space")
    time.sleep(3.0)  # the compositor's late activation comes within this
    comp.wait_keyboard(platform, process, "Enter and Space 3 s after the box")
    comp.key("Return", "space")
    time.sleep(0.5)
    if process.poll() is not None:
        raise Failure("Enter or Space after the box ended the program (exit code %s)"
                      % process.returncode)
    later = window.view_left(comp.shot())
    if start is None or later is None or later <= start:
        raise Failure("the game did not go on after the box (view at %s, then %s)"
                      % (start, later))
    if len(box_pixels(comp.shot(), window)) >= 200:
        raise Failure("Enter or Space after the box brought up another box")
    note("%s: Enter and Space after the box, at once and 3 s later, changed nothing" % platform)

    comp.wait_keyboard(platform, process, "Tab, Enter")
    comp.key("Tab", "Return")
    status = wait_exit(process, "Tab, Enter")
    if status != 0:
        raise Failure("Tab, Enter: exit code %s" % status)
    check_quiet(procs, name)
    note("%s: Tab then Enter quit with exit code 0; nothing on standard error" % platform)
    if platform == "wayland":
        with open(process.keyboard_report) as f:
            note("wayland: what held the keyboard, as the program said: %s"
                 % ", ".join(line.split(": ", 1)[1] for line in f.read().splitlines()))

    name = "program-%s-alt-x" % platform
    process, window = show_window(comp, procs, program, platform, name)
    comp.click(*window.map_point())
    comp.wait_keyboard(platform, process, "Alt+X")
    comp.key("alt+x")
    status = wait_exit(process, "Alt+X")
    if status != 0:
        raise Failure("Alt+X: exit code %s" % status)
    check_quiet(procs, name)
    note("%s: Alt+X quit with exit code 0" % platform)


def leave_often(comp, procs, program):
    """The native program ends on Alt+X every time, also while the pointer
    moves over its window as it goes: started and left LEAVINGS times."""
    name = "program-wayland-leaving"
    for n in range(1, LEAVINGS + 1):
        process, window = show_window(comp, procs, program, "wayland", name)
        comp.click(*window.map_point())
        step = "Alt+X, %d of %d, with the pointer moving" % (n, LEAVINGS)
        comp.wait_keyboard("wayland", process, step)
        x, y = window.map_point()
        moves = []
        for k in range(40):
            moves += ["mousemove", str(x + 5 + 7 * k), str(y + 40 + 9 * (k % 2))]
        comp.key("alt+x", then=moves)
        try:
            status = wait_exit(process, step)
        except Failure as failure:
            raise Failure("%s: the program hangs as it leaves (Qt's Wayland plugin, taken down,"
                          " can wait for ever for its event thread)" % failure)
        if status != 0:
            raise Failure("%s: exit code %s" % (step, status))
        check_quiet(procs, name)
    note("wayland: Alt+X quit %d times more with the pointer moving over the window, each"
         " within 20 s" % LEAVINGS)


def no_compositor(comp, procs, program):
    env = comp.program_env("wayland")
    env["WAYLAND_DISPLAY"] = os.path.join(comp.runtime, "no-compositor-listens-here")
    process = procs.start("program-no-compositor", [program], env=env)
    status = wait_exit(process, "no compositor", 30)
    lines = procs.log("program-no-compositor").splitlines()
    if status != 1 or len(lines) != 1:
        raise Failure("no compositor: exit code %s and %d lines on standard error:\n%s"
                      % (status, len(lines), "\n".join(lines)))
    note("no compositor: exit code 1, one line: %s" % lines[0])


def main():
    args = sys.argv[1:]
    kind = "weston"
    if args[:1] in (["--kwin"], ["--mutter"]):
        kind, args = args[0][2:], args[1:]
    instant = args[:1] == ["--instant-clicks"]
    if instant:
        args = args[1:]
    if not args:
        print("usage: wayland_end_to_end.py [--kwin|--mutter] [--instant-clicks] PROGRAM"
              " [wayland|xcb ...]", file=sys.stderr)
        return 2
    program = os.path.abspath(args[0])
    platforms = args[1:] or ["wayland", "xcb"]
    if kind == "mutter" and not os.environ.get("KENMEI_OWN_TMP"):
        # mutter takes the first X display number from :0 up whose lock file
        # and sockets are free, and gives up after 50: in a mount and network
        # namespace of its own, with a /tmp of its own, it meets no other X
        # server of the machine (abstract sockets belong to the network
        # namespace). The whole test runs there.
        unshare = find_tool("unshare")
        if not unshare:
            skip("unshare is not installed (Debian package util-linux)")
        argv = [unshare, "--mount", "--net"]
        if os.geteuid() != 0:
            argv.append("--map-root-user")
        # Where the namespaces are refused (a chroot whose / is no mount
        # point, a container without user namespaces) the test cannot run
        # here at all: that is said, not failed.
        probe = subprocess.run(argv + ["true"], capture_output=True, text=True)
        if probe.returncode != 0:
            why = probe.stderr.strip().splitlines()[-1:] or ["exit code %d" % probe.returncode]
            skip("mutter needs a mount and network namespace of its own and `unshare --mount"
                 " --net` is refused here (%s); in a chroot, bind its root onto itself first"
                 " (mount --bind DIR DIR) so that / is a mount point, in a container allow"
                 " namespaces" % why[0])
        # Everything else of the machine's /tmp (the tree under test may be
        # there) is bound into the new /tmp again, through a descriptor of the
        # old one; what other programs remove meanwhile (a compiler's
        # temporary files) is left out.
        own_tmp = r"""
            exec 3</tmp
            mount -t tmpfs -o mode=1777 kenmei-tmp /tmp || exit 1
            for old in /proc/self/fd/3/* /proc/self/fd/3/.[!.]*; do
                [ -e "$old" ] || continue
                name=${old##*/}
                case $name in .X11-unix|.X*-lock|.ICE-unix|.XIM-unix|.font-unix) continue ;; esac
                if [ -d "$old" ]; then mkdir "/tmp/$name"; else : >"/tmp/$name"; fi
                if ! mount --no-canonicalize --bind "$old" "/tmp/$name" 2>/dev/null; then
                    if [ -e "$old" ]; then
                        echo "cannot bind /tmp/$name into the test's own /tmp" >&2
                        exit 1
                    fi
                    rmdir "/tmp/$name" 2>/dev/null || rm -f "/tmp/$name"
                fi
            done
            exec 3<&-
            exec "$@"
        """
        argv += ["--", "sh", "-c", own_tmp,
                 "sh", sys.executable, os.path.abspath(__file__)] + sys.argv[1:]
        done = subprocess.run(argv, env=dict(os.environ, KENMEI_OWN_TMP="1"))
        return done.returncode
    server, package = {"weston": ("weston", "weston"), "kwin": ("kwin_wayland", "kwin-wayland"),
                       "mutter": ("mutter", "mutter")}[kind]
    for tool, package in (("Xvfb", "xvfb"), ("xdotool", "xdotool"), ("xwd", "x11-apps"),
                          (server, package), ("Xwayland", "xwayland"),
                          ("dbus-run-session", "dbus"), ("xauth", "xauth"),
                          ("xdpyinfo", "x11-utils")):
        if not find_tool(tool):
            skip("%s is not installed (Debian package %s; see scripts/setup.sh)" % (tool, package))
    if not glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland-*.so"):
        skip("Qt's wayland platform plugin is not installed (Debian package qt6-wayland)")

    def body(work, procs):
        try:
            comp = Compositor(procs, work, kind)
            comp.instant_clicks = instant
            failure_screen.append(comp.display)
            if platforms == ["wayland", "xcb"]:
                no_compositor(comp, procs, program)
            for platform in platforms:
                play(comp, procs, program, platform)
            # Last, so that the other platform's run meets the compositor as
            # a single run of the program leaves it.
            if "wayland" in platforms:
                leave_often(comp, procs, program)
        finally:
            release_x_display(work)

    def on_failure(procs):
        keep = os.environ.get("KENMEI_TEST_KEEP")
        if keep and failure_screen:
            # The screen as it stood, for a person to look at.
            with open(os.path.join(keep, "wayland-failure.xwd"), "wb") as out:
                subprocess.run(["xwd", "-root", "-silent", "-display", failure_screen[0]],
                               stdout=out, timeout=30)
        for name in (kind, "program-wayland", "program-wayland-keyboard", "program-xcb"):
            print("---- %s\n%s" % (name, procs.log(name)), file=sys.stderr)

    failure_screen = []
    return run_test("kenmei-wayland.", OVERALL_SECONDS, body, on_failure)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""The game on its page in headless Chromium, played as a player would, with
the screen read as pixels:

- while the program downloads (on a slow line), the page says it is loading
  and its progress bar counts the bytes up;
- a browser without WebAssembly, or whose WebGL is off, gets a message that
  says which, and a button to try again, not a blank page;
- the page loads and the game is drawn at its own size (the layout's, in CSS pixels,
  not stretched), with the map, the red instructions and the 48 names in the
  bundled faces;
- B starts a game and the silhouette moves to the right;
- a wrong answer brings the box over the game, with its caption; the game
  stands still meanwhile; Enter closes it and the answers field changes;
- a question left alone runs out its 30 s and brings the box; Escape closes it;
- X ends the game and brings the page back to its start state, and the page
  still answers (B starts a new game);
- an error in a handler (the probe program's fault) shows the error box, and
  the page goes on after it;
- nothing on the page's console is an error, and no exception escapes.

Usage: web_end_to_end.py BUILD_WEB_DIR [--shots DIR]"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "web"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "harness"))
import browser  # noqa: E402
from harness import rect  # noqa: E402

# The window's rectangles at the layout's own size, CSS pixels on the page.
WIDTH, HEIGHT = rect("Client")[2:]  # the game's own size
LIST_TOP, PANEL_TOP = rect("RadioGroupKenmei")[1], rect("PanelMain")[1]  # the list and the bottom bar
ATARI = rect("LabelAtari")  # the answers field
BACK = rect("LabelBack")  # the instructions
MAP = rect("ImageJapan")
_x, _y, _, _h = rect("Choice0")
CHOICE0 = (_x + 8, _y + _h // 2)  # on the unlabelled choice's radio mark


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)
    print("ok:", message, flush=True)


def wait_for(what, predicate, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise Failure(f"{what}: not within {timeout} s")


class Page:
    def __init__(self, b, shots):
        self.b = b
        self.shots = shots
        self.origin = (0, 0)
        self.count = 0

    def shot(self, name=None):
        """The game as shown now, in its own coordinates."""
        x, y = self.origin
        image = self.b.screenshot((x, y, WIDTH, HEIGHT))
        if self.shots and name:
            self.count += 1
            image.save(os.path.join(self.shots, f"{self.count:02d}-{name}.png"))
        return image

    def click(self, x, y):
        self.b.click(self.origin[0] + x, self.origin[1] + y)

    def game_rect(self):
        return self.b.evaluate(
            "(() => { const g = document.getElementById('game'); if (!g) return null;"
            " const r = g.getBoundingClientRect();"
            " const c = document.getElementById('screen');"
            " return [r.x, r.y, r.width, r.height, c.width, c.height,"
            " document.getElementById('status').classList.contains('hidden')]; })()")


def pixels(image, rect, test):
    x0, y0, w, h = rect
    data = image.load()
    return sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w) if test(data[x, y]))


def near(colour, target, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, target))


def black(c):
    return max(c) < 50


def silhouette_box(image):
    """The bounding box of the black pixels above the choice list."""
    data = image.load()
    xs, ys = [], []
    for y in range(0, LIST_TOP, 2):
        for x in range(0, WIDTH, 2):
            if black(data[x, y]):
                xs.append(x)
                ys.append(y)
    if len(xs) < 50:
        return None
    return min(xs), min(ys), max(xs), max(ys)


def box_rect(image):
    """The message box over the game: the box's light face, where the upper
    part of the game has none."""
    data = image.load()
    xs, ys = [], []
    for y in range(0, LIST_TOP, 2):
        for x in range(0, WIDTH, 2):
            r, g, b = data[x, y]
            if min(r, g, b) > 200 and max(r, g, b) - min(r, g, b) < 20:
                xs.append(x)
                ys.append(y)
    if len(xs) < 400:
        return None
    return min(xs), min(ys), max(xs), max(ys)


def region(image, rect):
    x0, y0, w, h = rect
    return image.crop((x0, y0, x0 + w, y0 + h)).tobytes()


def main():
    build = sys.argv[1]
    shots = None
    if "--shots" in sys.argv:
        shots = sys.argv[sys.argv.index("--shots") + 1]
        os.makedirs(shots, exist_ok=True)
    server = browser.serve(build)
    base = f"http://127.0.0.1:{server.server_address[1]}"
    try:
        with browser.Browser(1000, 720) as b:
            page = Page(b, shots)
            loading(page, base)
            missing(page, base)
            play(page, base)
            faults(page, base)
            b.pump(0.5)
            check(not b.errors, "no error on the page's console: " + "; ".join(b.errors))
    except (Failure, browser.BrowserError) as failure:
        print("FAIL:", failure, flush=True)
        return 1
    finally:
        server.shutdown()
    print("PASS", flush=True)
    return 0


def load(page, url):
    b = page.b
    b.navigate(url)
    rect = wait_for("the game shown", lambda: (lambda r: r if r and r[6] else None)(
        page.game_rect()), 60)
    page.origin = (rect[0], rect[1])
    check(rect[2:4] == [WIDTH, HEIGHT], f"the game at its own size on the page: {rect[2:4]}")
    check(rect[0] > 0 and rect[1] > 0, "the game centred on the page, with ground around it")
    # The first frame: the map drawn in yellow.
    wait_for("the first frame", lambda: pixels(page.shot(), MAP, lambda c: near(c, (255, 255, 0)))
             > 10000, 30)
    return rect


def loading(page, base):
    """On a slow line (1 MB/s, nothing cached): the loading message and a
    progress bar whose value grows as the program's bytes come in."""
    b = page.b
    b.call("Network.enable")
    b.call("Network.setCacheDisabled", cacheDisabled=True)
    b.call("Network.emulateNetworkConditions", offline=False, latency=20,
           downloadThroughput=1_000_000, uploadThroughput=1_000_000)
    try:
        b.navigate(f"{base}/index.html")
        seen = []
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            state = b.evaluate(
                "(() => { const s = document.getElementById('status');"
                " const p = document.getElementById('progress');"
                " if (!s || !p) return [false, '', null, 0];"
                " return [s.classList.contains('hidden'),"
                " document.getElementById('message').textContent,"
                " p.hasAttribute('value') ? p.value : null, p.max]; })()")
            if state[0]:
                break
            if state[2] is not None:
                seen.append((state[1], state[2], state[3]))
            time.sleep(0.05)
    finally:
        b.call("Network.emulateNetworkConditions", offline=False, latency=0,
               downloadThroughput=-1, uploadThroughput=-1)
        b.call("Network.setCacheDisabled", cacheDisabled=False)
    check(seen and all(text == "読み込んでいます" for text, _, _ in seen),
          f"the page says it is loading ({len(seen)} readings)")
    values = [value for _, value, _ in seen]
    check(len(set(values)) >= 3 and values == sorted(values) and 0 < values[-1] <= seen[-1][2],
          f"the progress bar counts the program's bytes up: {values[0]:.0f} … {values[-1]:.0f}"
          f" of {seen[-1][2]:.0f}")


def missing(page, base):
    """What the page says where the browser lacks what the program needs."""
    b = page.b
    reported = len(b.errors)  # the page names its failure on the console too
    for name, script in (
            ("WebAssembly", "delete window.WebAssembly;"),
            ("WebGL", "HTMLCanvasElement.prototype.getContext = function () { return null; };")):
        added = b.call("Page.addScriptToEvaluateOnNewDocument", source=script)["identifier"]
        try:
            b.navigate(f"{base}/index.html")
            state = wait_for(f"the page's message without {name}", lambda: b.evaluate(
                "(() => { const m = document.getElementById('message');"
                " const again = document.getElementById('again');"
                " if (!m || !again || again.classList.contains('hidden')) return null;"
                " return [m.textContent, getComputedStyle(document.getElementById('screen')).display,"
                " document.getElementById('progress').classList.contains('hidden')]; })()"), 30)
        finally:
            b.call("Page.removeScriptToEvaluateOnNewDocument", identifier=added)
        check(state == [f"{name} を取得できません", "none", True],
              f"without {name} the page says so, with its button to try again: {state}")
    del b.errors[reported:]


def play(page, base):
    b = page.b
    rect = load(page, base + "/index.html")
    check(b.evaluate("document.title") == "Kenmei", "the page's title is Kenmei")
    icon = b.evaluate("fetch(document.querySelector('link[rel=icon][type=\"image/png\"]').href)"
                      ".then(r => r.ok && r.headers.get('Content-Type'))")
    check(icon == "image/png", f"the program's icon as the page's icon ({icon})")
    image = page.shot("start")
    # Not stretched: the window's parts stand where the layout puts them.
    check(near(image.getpixel((WIDTH - 5, LIST_TOP - 5)), (0, 255, 255)),
          "aqua ground just above the choice list")
    check(near(image.getpixel((WIDTH - 5, LIST_TOP + 5)), (0, 255, 0), 40),
          "the choice list's green starts at its row")
    check(not near(image.getpixel((WIDTH - 5, PANEL_TOP + 5)), (0, 255, 0), 40),
          "the bottom bar starts at its row")
    check(rect[4] >= WIDTH and rect[5] >= HEIGHT, f"the canvas drawn at least at CSS size: {rect[4:6]}")
    red = pixels(image, BACK, lambda c: c[0] > 180 and c[1] < 90 and c[2] < 90)
    check(red > 3000, f"the red instructions drawn ({red} red pixels)")
    names = pixels(image, (0, LIST_TOP + 14, WIDTH, PANEL_TOP - LIST_TOP - 20), black)
    check(names > 3000, f"the 48 names drawn on the choice list ({names} dark pixels)")
    check(silhouette_box(image) is None, "no silhouette before the first game")

    # B starts a game; the silhouette moves to the right.
    b.key("b")
    first = wait_for("the silhouette", lambda: silhouette_box(page.shot()), 10)
    time.sleep(1.5)
    later = silhouette_box(page.shot("playing"))
    check(later and later[0] - first[0] >= 16, f"the silhouette moves right: {first} then {later}")
    atari_before = region(page.shot(), ATARI)

    # A wrong answer (entry 0, the unlabelled one) brings the box; the game stands still.
    page.click(*CHOICE0)
    box = wait_for("the box after a wrong answer", lambda: box_rect(page.shot()), 10)
    image = page.shot("wrong-answer-box")
    check(box[0] > 150 and box[2] < WIDTH - 150, f"the box over the game: {box}")
    title = caption_pixels(image, box)
    check(title > 100, f"the box's caption drawn ({title} pixels)")
    still = silhouette_box(image)
    time.sleep(1)
    check(silhouette_box(page.shot()) == still, "the silhouette stands still while the box is up")
    check(region(page.shot(), ATARI) == atari_before, "the answers field unchanged while the box is up")
    b.key("Enter")
    wait_for("the box closed by Enter", lambda: box_rect(page.shot()) is None, 10)
    check(region(page.shot("after-box"), ATARI) != atari_before, "the answers field changed")
    moving = silhouette_box(page.shot())
    time.sleep(1)
    check(silhouette_box(page.shot())[0] > moving[0], "the next question runs")

    # A question left alone runs out its 30 s.
    start = time.monotonic()
    wait_for("the box after a time-out", lambda: box_rect(page.shot()), 40)
    waited = time.monotonic() - start
    page.shot("time-out-box")
    check(25 < waited < 35, f"the question ran out its 30 s ({waited:.1f} s after the last)")
    b.key("Escape")
    wait_for("the box closed by Escape", lambda: box_rect(page.shot()) is None, 10)

    # X ends the game and brings the page back to its start state.
    b.key("x")
    wait_for("the start state after X", lambda: silhouette_box(page.shot()) is None, 10)
    image = page.shot("after-x")
    check(pixels(image, MAP, lambda c: near(c, (255, 255, 0))) > 10000, "the map still drawn after X")
    b.key("b")
    wait_for("a new game after X", lambda: silhouette_box(page.shot()), 10)


def caption_pixels(image, box):
    """The caption's pixels in the box's title bar: the light pixels on the
    rows of strong colour at the box's top, left of the close box."""
    x0, y0, x1, y1 = box
    data = image.load()
    middle = (x0 + x1) // 2
    rows = [y for y in range(y0, min(y1, y0 + 60))
            if max(data[middle, y]) - min(data[middle, y]) > 60]
    if not rows:
        return 0
    return pixels(image, (x0 + 2, rows[0], x1 - x0 - 26, rows[-1] - rows[0] + 1),
                  lambda c: min(c) > 200)


def faults(page, base):
    """An error in a handler shows the error box; the page goes on after it."""
    b = page.b
    # The timer is turned on for the first question, off for the judgement,
    # and on again for the second question: that third time it fails.
    load(page, base + "/probe.html?fault=SetTimerEnabled&at=3")
    b.key("b")
    wait_for("the silhouette", lambda: silhouette_box(page.shot()), 10)
    page.click(*CHOICE0)  # wrong: the reveal box
    wait_for("the reveal box", lambda: box_rect(page.shot()), 10)
    b.key("Enter")
    # The next question cannot start its timer: the error box comes up.
    time.sleep(0.5)
    box = wait_for("the error box", lambda: box_rect(page.shot()), 10)
    image = page.shot("error-box")
    x0, y0, x1, y1 = box
    icon = pixels(image, (x0, y0, x1 - x0, y1 - y0), lambda c: c[0] > 150 and c[1] < 90 and c[2] < 90)
    check(icon > 50, f"the error box, with its stop icon ({icon} red pixels)")
    b.key("Enter")
    wait_for("the error box closed", lambda: box_rect(page.shot()) is None, 10)
    # The page goes on: the question is posed and a choice still judges it.
    page.click(*CHOICE0)
    wait_for("a box after a choice past the error", lambda: box_rect(page.shot()), 10)
    check(True, "the page goes on after the error box")
    b.key("Enter")


if __name__ == "__main__":
    sys.exit(main())

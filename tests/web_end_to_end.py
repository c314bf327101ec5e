#!/usr/bin/python3
"""The game on its page in headless Chromium, played as a player would, with
the screen read as pixels and the page's elements read as the browser has them:

- while the program downloads (on a slow line), the page says it is loading
  and its progress bar counts the bytes up;
- a browser without WebAssembly gets a message that says so, and a button to
  try again, not a blank page;
- the page loads and the game is drawn at its own size (the layout's, in CSS
  pixels, not stretched), centred, every control where the layout table puts
  it, with the map, the red instructions and the 48 names in the bundled faces;
- B starts a game and the silhouette moves to the right;
- a wrong answer brings the box over the game, with its caption; the game
  stands still meanwhile and takes no key or click; Enter closes it and the
  answers field changes;
- while the page is hidden the question's clock stands, and it goes on when
  the page is shown again, with no tick replayed;
- a question left alone runs out its 30 s (its seconds read out to screen
  readers at 10 and at each of the last five) and brings the box; Escape closes it;
- X ends the game and brings the page back to its start state, and the page
  still answers (Alt+B starts a new game);
- on a phone (390 x 844, device pixel ratio 3) the whole game shows without
  sideways scrolling, crisp, and turning it to landscape fits it again
  without losing the game in progress;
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
from harness import Failure, check, rects, wait_for  # noqa: E402

# The window's rectangles at the layout's own size, CSS pixels on the page.
LAYOUT = rects()
WIDTH, HEIGHT = LAYOUT["Client"][2:]  # the game's own size
LIST_TOP, PANEL_TOP = LAYOUT["RadioGroupKenmei"][1], LAYOUT["PanelMain"][1]
ATARI = LAYOUT["LabelAtari"]  # the answers field
BACK = LAYOUT["LabelBack"]  # the instructions
MAP = LAYOUT["ImageJapan"]
_x, _y, _, _h = LAYOUT["Choice0"]
CHOICE0 = (_x + 8, _y + _h // 2)  # on the unlabelled choice's radio mark


# Every rectangle of the page's controls, in the game's own coordinates.
PLACED = """(() => {
  const game = document.getElementById('game').getBoundingClientRect();
  const s = game.width / %d;
  const out = {};
  const at = (name, e) => { const r = e.getBoundingClientRect();
    out[name] = [r.x - game.x, r.y - game.y, r.width, r.height].map(v => Math.round(v / s)); };
  for (const e of document.querySelectorAll('#game [id]')) at(e.id, e);
  document.querySelectorAll('#RadioGroupKenmei label').forEach((e, i) => at('Choice' + i, e));
  return out; })()""" % WIDTH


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
        if name:
            self.save(image, name)
        return image

    def save(self, image, name):
        if self.shots:
            self.count += 1
            image.save(os.path.join(self.shots, f"{self.count:02d}-{name}.png"))

    def click(self, x, y):
        self.b.click(self.origin[0] + x, self.origin[1] + y)

    def game_rect(self):
        return self.b.evaluate(
            "(() => { const g = document.getElementById('game'); if (!g) return null;"
            " const r = g.getBoundingClientRect();"
            " const c = document.getElementById('ImageJapan');"
            " return [r.x, r.y, r.width, r.height, c.width, c.height, g.dataset.state]; })()")

    def text(self, id):
        return self.b.evaluate(f"document.getElementById('{id}').textContent")

    def box(self):
        """The box as the page has it: [open, caption, text], or None when closed."""
        return self.b.evaluate(
            "(() => { const d = document.getElementById('Box'); if (!d.open) return null;"
            " return [d.querySelector('.caption').textContent,"
            " document.getElementById('BoxText').textContent,"
            " d.matches(':modal')]; })()")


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
            phone(page, base)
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
    rect = wait_for("the game shown", lambda: (lambda r: r if r and r[6] == "ready" else None)(
        page.game_rect()), 60)
    page.origin = (rect[0], rect[1])
    # The first frame: the map drawn in yellow.
    wait_for("the first frame", lambda: pixels(page.shot(), MAP, lambda c: near(c, (255, 255, 0)))
             > 10000, 30)
    return rect


def loading(page, base):
    """On a slow line (100 kB/s, nothing cached): the loading message and a
    progress bar whose value grows as the program's bytes come in."""
    b = page.b
    b.call("Network.enable")
    b.call("Network.setCacheDisabled", cacheDisabled=True)
    b.call("Network.emulateNetworkConditions", offline=False, latency=20,
           downloadThroughput=100_000, uploadThroughput=100_000)
    try:
        b.navigate(f"{base}/index.html")
        seen = []
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            state = b.evaluate(
                "(() => { const g = document.getElementById('game');"
                " const p = document.getElementById('progress');"
                " if (!g || !p) return ['', '', null, 0];"
                " return [g.dataset.state, document.getElementById('message').textContent,"
                " p.hasAttribute('value') ? p.value : null, p.max]; })()")
            if state[0] == "ready":
                break
            if state[2] is not None:
                seen.append((state[1], state[2], state[3]))
            time.sleep(0.02)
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
    """What the page says where the browser lacks WebAssembly."""
    b = page.b
    reported = len(b.errors)  # the page names its failure on the console too
    added = b.call("Page.addScriptToEvaluateOnNewDocument",
                   source="delete window.WebAssembly;")["identifier"]
    try:
        b.navigate(f"{base}/index.html")
        state = wait_for("the page's message without WebAssembly", lambda: b.evaluate(
            "(() => { const g = document.getElementById('game');"
            " if (!g || g.dataset.state !== 'error') return null;"
            " const shown = (id) => getComputedStyle(document.getElementById(id)).display !== 'none';"
            " return [document.getElementById('message').textContent, shown('again'),"
            " shown('progress')]; })()"), 30)
    finally:
        b.call("Page.removeScriptToEvaluateOnNewDocument", identifier=added)
    check(state == ["WebAssembly を取得できません", True, False],
          f"without WebAssembly the page says so, with its button to try again: {state}")
    del b.errors[reported:]


def play(page, base):
    b = page.b
    rect = load(page, base + "/index.html")
    check(rect[2:4] == [WIDTH, HEIGHT], f"the game at its own size on the page: {rect[2:4]}")
    check(abs(rect[0] - (1000 - WIDTH) / 2) <= 1 and abs(rect[1] - (720 - HEIGHT) / 2) <= 1,
          f"the game centred on the page: at {rect[:2]}")
    check(b.evaluate("document.title") == "Kenmei", "the page's title is Kenmei")
    icon = b.evaluate("fetch(document.querySelector('link[rel=icon][type=\"image/png\"]').href)"
                      ".then(r => r.ok && r.headers.get('Content-Type'))")
    check(icon == "image/png", f"the program's icon as the page's icon ({icon})")
    placed = b.evaluate(PLACED)
    wrong = {name: (placed.get(name), tuple(want)) for name, want in LAYOUT.items()
             if name not in ("Client", "ImageAll") and tuple(placed.get(name) or ()) != tuple(want)}
    check(not wrong, f"every control where the layout table puts it ({len(LAYOUT) - 2}): {wrong}")
    image = page.shot("start")
    # Not stretched: the window's parts stand where the layout puts them.
    check(near(image.getpixel((WIDTH - 5, LIST_TOP - 5)), (0, 255, 255)),
          "aqua ground just above the choice list")
    check(near(image.getpixel((WIDTH - 5, LIST_TOP + 12)), (0, 255, 0), 40),
          "the choice list's green starts at its row")
    check(not near(image.getpixel((WIDTH - 5, PANEL_TOP + 5)), (0, 255, 0), 40),
          "the bottom bar starts at its row")
    check(rect[4:6] == [MAP[2], MAP[3]], f"the map's canvas at the layout's size, in device pixels: {rect[4:6]}")
    red = pixels(image, BACK, lambda c: c[0] > 180 and c[1] < 90 and c[2] < 90)
    check(red > 3000, f"the red instructions drawn ({red} red pixels)")
    faces = b.evaluate("Promise.all(['Kenmei Gothic', 'Kenmei Gothic Mono', 'Kenmei Mincho']"
                       ".map(f => document.fonts.load(`700 16px \"${f}\"`, '県')"
                       ".then(l => l.length)))")
    check(faces == [1, 1, 1], f"the bundled faces loaded: {faces}")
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
    state = page.box()
    check(state and state[0] == "Kenmei" and state[1].endswith(" でした") and state[2],
          f"the box modal, its caption Kenmei, its text the answer: {state}")
    title = caption_pixels(image, box)
    check(title > 40, f"the box's caption drawn ({title} pixels)")
    still = silhouette_box(image)
    limit = page.text("LabelLimit")
    b.key("x")
    b.key("b", alt=True)
    page.click(WIDTH - 40, PANEL_TOP + 23)  # 終了, under the box's backdrop
    time.sleep(1)
    check(silhouette_box(page.shot()) == still and page.text("LabelLimit") == limit,
          "the silhouette and the clock stand still while the box is up, X and a click on 終了 included")
    check(region(page.shot(), ATARI) == atari_before, "the answers field unchanged while the box is up")
    b.key("Enter")
    wait_for("the box closed by Enter", lambda: box_rect(page.shot()) is None, 10)
    check(region(page.shot("after-box"), ATARI) != atari_before, "the answers field changed")
    moving = silhouette_box(page.shot())
    time.sleep(1)
    check(silhouette_box(page.shot())[0] > moving[0], "the next question runs")

    # Hidden, the page's clock stands; shown again, it goes on from there.
    hide = ("Object.defineProperty(document, 'hidden', {value: %s, configurable: true});"
            "document.dispatchEvent(new Event('visibilitychange'))")
    b.evaluate(hide % "true")
    before = page.text("LabelLimit")
    time.sleep(1.5)
    hidden_for = page.text("LabelLimit")
    b.evaluate(hide % "false")
    time.sleep(0.55)
    after = page.text("LabelLimit")
    seconds = lambda text: float(text.split()[0])  # noqa: E731
    check(hidden_for == before and 0.3 <= seconds(before) - seconds(after) <= 0.7,
          f"the clock stands while the page is hidden and goes on after: {before} {hidden_for} {after}")

    # A question left alone runs out its 30 s. A screen reader hears the
    # seconds at 10 and at each of the last five, never every tenth.
    b.evaluate("""(() => {
        window.kenmeiNotices = [];
        new MutationObserver(() => kenmeiNotices.push(
            document.getElementById("LimitNotice").textContent))
            .observe(document.getElementById("LimitNotice"),
                     { childList: true, characterData: true, subtree: true });
    })()""")
    start = time.monotonic()
    wait_for("the box after a time-out", lambda: box_rect(page.shot()), 40)
    waited = time.monotonic() - start
    page.shot("time-out-box")
    check(20 < waited < 35, f"the question ran out its 30 s ({waited:.1f} s after the last)")
    notices = b.evaluate("kenmeiNotices")
    check(notices == ["10.0秒", "5.0秒", "4.0秒", "3.0秒", "2.0秒", "1.0秒"],
          f"the seconds read out at 10 and the last five: {notices}")
    b.key("Escape")
    wait_for("the box closed by Escape", lambda: box_rect(page.shot()) is None, 10)
    focused = b.evaluate("document.activeElement.id || document.activeElement.tagName")
    check(focused == "ButtonClose",
          f"終了 holds the focus after the time-out's box, where nothing else held it: {focused}")

    # X ends the game and brings the page back to its start state.
    b.key("x")
    wait_for("the start state after X", lambda: silhouette_box(page.shot()) is None, 10)
    image = page.shot("after-x")
    check(pixels(image, MAP, lambda c: near(c, (255, 255, 0))) > 10000, "the map still drawn after X")
    fields = [page.text(id) for id in ("LabelTen", "LabelLimit", "LabelAtari")]
    check(fields == ["      点", "      秒", "／"], f"the fields as at start: {fields}")
    b.key("b", alt=True)
    wait_for("a new game after X, started with Alt+B", lambda: silhouette_box(page.shot()), 10)


def phone(page, base):
    """A phone of 390 x 844 at device pixel ratio 3: the whole game in view
    without sideways scrolling, the pictures drawn at the screen's pixels;
    turned to landscape, the game fits again and goes on."""
    b = page.b
    try:
        for width, height in ((390, 844), (844, 390)):
            b.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                   deviceScaleFactor=3, mobile=True)
            if width == 390:
                load(page, base + "/index.html")
                b.key("b")
                wait_for("the silhouette", lambda: silhouette_box(page.shot()), 10)
            time.sleep(0.5)
            fits = b.evaluate(
                "(() => { const r = document.getElementById('game').getBoundingClientRect();"
                " const c = document.getElementById('ImageJapan');"
                " return [r.x, r.y, r.right, r.bottom, document.documentElement.scrollWidth,"
                " c.width / c.offsetWidth]; })()")
            shot = b.screenshot()
            page.save(shot, f"phone-{width}x{height}")
            check(fits[0] >= 0 and fits[1] >= 0 and fits[2] <= width + 0.5 and fits[3] <= height + 0.5
                  and fits[4] <= width, f"{width} x {height}: the whole game in view, no sideways scroll: {fits}")
            scale = min(width / WIDTH, height / HEIGHT)
            check(abs(fits[5] - 3 * scale) < 0.02,
                  f"{width} x {height}: the map drawn at the screen's pixels ({fits[5]:.3f} per CSS pixel)")
        check(b.evaluate("document.getElementById('ButtonBegin').disabled"),
              "the game in progress kept through the rotation")
    finally:
        b.call("Emulation.setDeviceMetricsOverride", width=1000, height=720, deviceScaleFactor=1,
               mobile=False)


def caption_pixels(image, box):
    """The caption's pixels in the box's title bar: the light pixels on the
    rows of strong colour at the box's top."""
    x0, y0, x1, y1 = box
    data = image.load()
    middle = (x0 + x1) // 2
    rows = [y for y in range(max(0, y0 - 40), min(y1, y0 + 60))
            if max(data[middle, y]) - min(data[middle, y]) > 60]
    if not rows:
        return 0
    return pixels(image, (x0 + 2, rows[0], x1 - x0 - 4, rows[-1] - rows[0] + 1),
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
    state = page.box()
    check(state and state[1] == "タイマーを取得できません.", f"the error box's text: {state}")
    b.key(" ")
    wait_for("the error box closed by Space", lambda: box_rect(page.shot()) is None, 10)
    # The page goes on: the question is posed and a choice still judges it.
    page.click(*CHOICE0)
    wait_for("a box after a choice past the error", lambda: box_rect(page.shot()), 10)
    check(True, "the page goes on after the error box")
    b.key("Enter")


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""The page where players meet it beyond a desktop Chromium, each a section of
its own (a failing one does not hide the others):

- firefox: Debian's Firefox ESR plays a game (B, the silhouette moving, a
  wrong answer's box closed with Enter, 終了 back to the start), by mouse and
  by touch input, its console free of errors;
- touch: on a tablet (1024 x 768 and 768 x 1024) and a phone (390 x 844 at
  device pixel ratio 3, portrait and landscape) with touch events only, every
  control by tap, the box's OK included; no double-tap zoom on the game; the whole
  game in view without sideways scrolling; a rotation in the middle of a game
  fits the game again and keeps it going;
- offline, firefox-offline: after one visit, with the service worker active,
  the network off and the server gone, the page reloads from the worker's
  cache and plays, in Chromium and in Firefox;
- update: a new build served replaces the old one whole (one cache, that
  build's files only) and plays offline;
- failing worker: a service worker that cannot install (a file of another
  build) or does not load leaves the page playing;
- installable: Chromium reports no installability errors; the manifest's name,
  display, colours and icons;
- accessibility: the accessibility tree holds the 48 names as radio buttons in
  the group "都道府県　ＪＩＳコード", the two buttons by name, the status
  fields (the score and the answers as live regions, the seconds as a timer
  read out through a notice at 10 s and each of the last five), the box as a dialog with its text and OK; a game
  played through the tree's nodes;
- firefox-accessibility: the same of Firefox's tree, read over AT-SPI as a
  screen reader on Linux reads it (Firefox in a window on an X server, a
  D-Bus session and accessibility bus of the test's own), the box a modal
  dialog, and a game played through AT-SPI actions (開始's, a name's, OK's);
  skipped in one line where Firefox or a tool of the session is missing.

With --shots DIR, screenshots of the page on a phone (portrait, landscape), a
tablet, 800 x 600 and 1920 x 1080 in each browser are saved there.

Usage: web_platforms.py SITE_DIR [--shots DIR] [--only SECTION,...]
       web_platforms.py --mock [--shots DIR] [--only SECTION,...]
  (--mock: the stand-in page in tests/web_mock/ made into a site, for testing
  these sections apart from the program)"""
import gzip
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.join(HERE, "..")
sys.path.insert(0, os.path.join(TOP, "scripts", "web"))
sys.path.insert(0, os.path.join(TOP, "scripts", "harness"))
import browser  # noqa: E402
from harness import Failure, check, wait_for  # noqa: E402
import firefox  # noqa: E402
import offline  # noqa: E402

WIDTH, HEIGHT = 897, 627  # the game's own size, CSS pixels
LEGEND = "都道府県　ＪＩＳコード"
EMPTY_CHOICE = "空の選択肢"
RADIO = 'input[name="kenmei"][value="%d"]'


def spoken_after_empty_choice(shown):
    """What a screen reader must read of the reveal box after the empty choice:
    the choice named, then the box's text without the spaces that pad the
    names ("10 群 馬 県 でした" read "10 群馬県でした")."""
    return EMPTY_CHOICE + "ではなく " + re.sub(r"(?<=[^\x00-\x7f]) (?=[^\x00-\x7f])", "", shown)

# name, viewport width and height (CSS pixels), device pixel ratio, mobile
SCREENS = {
    "phone-portrait": (390, 844, 3, True),
    "phone-landscape": (844, 390, 3, True),
    "tablet-landscape": (1024, 768, 2, True),
    "tablet-portrait": (768, 1024, 2, True),
    "window-800x600": (800, 600, 1, False),
    "window-1920x1080": (1920, 1080, 1, False),
}


# What the page shows, read from its elements; positions in the game's own
# coordinates (the game may be scaled down to fit).
STATE = """(() => {
  const $ = (id) => document.getElementById(id);
  const g = $("game");
  const ids = ["ImageOne", "Box", "BoxText", "LabelAtari", "LabelTen", "LabelLimit", "ButtonBegin"];
  if (!g || ids.some((id) => !$(id))) return null;  // the page still making its elements
  const r = g.getBoundingClientRect(), one = $("ImageOne").getBoundingClientRect();
  const scale = r.width / %d;
  const text = (id) => $(id).textContent;
  return {
    state: g.dataset.state, game: [r.x, r.y, r.width, r.height],
    one: [Math.round((one.x - r.x) / scale), Math.round((one.y - r.y) / scale)],
    atari: text("LabelAtari"), ten: text("LabelTen"), limit: text("LabelLimit"),
    begun: $("ButtonBegin").disabled, box: $("Box").open, boxText: text("BoxText"),
    caption: ($("Box").querySelector(".caption") || {}).textContent,
    viewport: [innerWidth, innerHeight], zoom: visualViewport ? visualViewport.scale : 1,
    scrollWidth: document.scrollingElement.scrollWidth,
    scrollHeight: document.scrollingElement.scrollHeight,
    controller: !!(navigator.serviceWorker && navigator.serviceWorker.controller),
  };
})()""" % WIDTH

CENTRE = """((selector) => {
  const e = document.querySelector(selector);
  if (!e) return null;
  const r = e.getBoundingClientRect();
  return [r.x + r.width / 2, r.y + r.height / 2];
})(%s)"""


# The game's controls and ground where a double tap would zoom: an element
# is safe from it when it or an element above it has a touch-action without
# double-tap zoom ("manipulation", "none", or pans and pinches alone).
DOUBLE_TAP_ZOOM = """(() => {
  const safe = (e) => {
    for (; e; e = e.parentElement) {
      const action = getComputedStyle(e).touchAction;
      if (action !== "auto" && !action.includes("double-tap")) return true;
    }
    return false;
  };
  const places = ["#game", "#LabelBack", "#ImageJapan", "#ButtonBegin", "#ButtonClose", "#BoxOk",
                  'input[name="kenmei"]'];
  return places.filter((p) => [...document.querySelectorAll(p)].some((e) => !safe(e)));
})()"""


class Player:
    """One browser on the page: clicks or taps (`touch`) its controls by
    their place on the screen, and reads what the page shows."""

    def __init__(self, b, label, touch=False, shots=None):
        self.b = b
        self.label = label
        self.touch = touch
        self.shots = shots

    def state(self):
        return self.b.evaluate(STATE)

    def press(self, selector):
        centre = self.b.evaluate(CENTRE % json.dumps(selector))
        if not centre:
            raise Failure(f"{self.label}: no {selector} on the page")
        (self.b.tap if self.touch else self.b.click)(*centre)

    def load(self, url=None):
        """The page at `url`, or the page reloaded, once it is ready."""
        if url:
            self.b.navigate(url)
        else:
            self.b.reload()
        return wait_for(f"{self.label}: the page ready", lambda: (
            lambda s: s if s and s["state"] == "ready" else None)(self.state()), 60)

    def shot(self, name):
        if self.shots:
            self.b.screenshot().save(os.path.join(self.shots, f"{self.label}-{name}.png"))

    def fits(self, where, screen):
        """The whole game in view on a screen of `screen` CSS pixels, at the
        page's own scale, without sideways scrolling. The page fits itself
        on the resize that follows a new screen: waited for, not slept on."""

        def fitted():
            s = self.state()
            x, y, w, h = s["game"]
            vw, vh = s["viewport"]
            inside = x >= -0.5 and y >= -0.5 and x + w <= vw + 0.5 and y + h <= vh + 0.5
            return s if [vw, vh] == list(screen) and inside else None

        try:
            wait_for(f"{self.label} {where}: the game fitted", fitted, 10)
        except Failure:
            pass  # the checks below say what is wrong
        s = self.state()
        x, y, w, h = s["game"]
        vw, vh = s["viewport"]
        check([vw, vh] == list(screen) and abs(s["zoom"] - 1) < 1e-3,
              f"{self.label} {where}: the page laid out for the screen, unzoomed:"
              f" {vw} x {vh} at scale {s['zoom']}")
        check(x >= -0.5 and y >= -0.5 and x + w <= vw + 0.5 and y + h <= vh + 0.5,
              f"{self.label} {where}: the whole game in the {vw} x {vh} view: {s['game']}")
        check(s["scrollWidth"] <= vw, f"{self.label} {where}: no sideways scrolling"
              f" (page {s['scrollWidth']} wide)")
        if vw >= WIDTH and vh >= HEIGHT:
            check(abs(w - WIDTH) < 0.5 and abs(h - HEIGHT) < 0.5,
                  f"{self.label} {where}: the game at its own size where it fits")
            check(abs(x - (vw - w) / 2) <= 1, f"{self.label} {where}: the game centred")
        return s

    def moving(self, what):
        """The silhouette moves on to the right, and the clock runs."""
        first = self.state()
        later = wait_for(f"{self.label}: {what}", lambda: (
            lambda s: s if s["one"][0] >= first["one"][0] + 4 and s["limit"] != first["limit"]
            else None)(self.state()))
        check(True, f"{self.label}: {what} ({first['one'][0]} → {later['one'][0]},"
              f" {first['limit'].strip()} → {later['limit'].strip()})")
        return later

    def game(self, where=""):
        """開始, the silhouette moving, a wrong answer's box with its text and
        caption, the game standing still while it is up, OK, 終了."""
        label = f"{self.label}{where}"
        self.press("#ButtonBegin")
        wait_for(f"{label}: 開始 starts a game", lambda: self.state()["begun"])
        self.moving("the silhouette moves and the clock runs")
        before = self.state()
        self.press(RADIO % 0)  # the empty choice: always wrong
        box = wait_for(f"{label}: the box after a wrong answer",
                       lambda: (lambda s: s if s["box"] else None)(self.state()))
        check(box["boxText"].endswith("でした") and box["caption"] == "Kenmei",
              f"{label}: the box says whose silhouette it was: {box['boxText']!r}, caption {box['caption']!r}")
        time.sleep(0.4)
        still = self.state()
        check(still["one"] == box["one"] and still["limit"] == box["limit"],
              f"{label}: the game stands still while the box is up")
        self.shot("box")
        self.press("#BoxOk")
        after = wait_for(f"{label}: OK closes the box",
                         lambda: (lambda s: s if not s["box"] else None)(self.state()))
        wait_for(f"{label}: the answers field counts the wrong answer",
                 lambda: self.state()["atari"] != before["atari"])
        check(True, f"{label}: the box closed by OK, the answers field {before['atari']!r} →"
              f" {self.state()['atari']!r}")
        self.moving("the next question runs")
        self.press("#ButtonClose")
        wait_for(f"{label}: 終了 brings back the start state", lambda: not self.state()["begun"])
        check(True, f"{label}: 終了 brings back the start state")
        return after


# ---- The sections ----

def firefox_missing(section):
    """True, with a line saying so, where Firefox is not installed."""
    if firefox.find_firefox():
        return False
    print(f"SKIPPED: {section}: firefox-esr is not installed", flush=True)
    return True


def firefox_plays(base, shots):
    if firefox_missing("firefox"):
        return
    with firefox.Firefox(1000, 720) as b:
        player = Player(b, "firefox", shots=shots)
        player.load(base + "/index.html")
        player.fits("1000 x 720", (1000, 720))
        player.shot("start")
        b.key("b")
        wait_for("firefox: B starts a game", lambda: player.state()["begun"])
        player.moving("the silhouette moves after B")
        b.key("x", alt=True)
        wait_for("firefox: Alt+X ends the game", lambda: not player.state()["begun"])
        check(True, "firefox: B and Alt+X press their buttons")
        player.game(" by mouse")
        player.touch = True
        player.game(" by touch")
        for name, (w, h, scale, _mobile) in SCREENS.items():
            b.resize(w, h, scale)
            b.pump(0.3)
            player.fits(name, (w, h))
            player.shot(name)
        b.pump(0.5)
        check(not b.errors, "firefox: no error on the console: " + "; ".join(b.errors))


def touch(base, shots):
    with browser.Browser(1000, 720) as b:
        for name in ("tablet-landscape", "tablet-portrait", "phone-portrait", "phone-landscape"):
            w, h, scale, mobile = SCREENS[name]
            b.resize(w, h, scale, mobile=mobile, touch=True)
            player = Player(b, f"chromium-{name}", touch=True, shots=shots)
            player.load(base + "/index.html")
            b.pump(0.3)
            player.fits("on loading", (w, h))
            player.shot("start")
            # No double-tap zoom, and so no wait for a second tap: every
            # control, and the game's ground, under a touch-action that
            # leaves double taps out. (Chromium on Linux zooms on no double
            # tap of its own, whatever the page says; phones' browsers do.)
            open_to_zoom = b.evaluate(DOUBLE_TAP_ZOOM)
            check(not open_to_zoom, f"{player.label}: no double-tap zoom anywhere on the game"
                  f" (open to it: {open_to_zoom})")
            player.game()
        # A phone turned in the middle of a question: the game fits again and goes on.
        w, h, scale, mobile = SCREENS["phone-portrait"]
        b.resize(w, h, scale, mobile=mobile, touch=True)
        player = Player(b, "chromium-phone", touch=True, shots=shots)
        player.load(base + "/index.html")
        player.press("#ButtonBegin")
        wait_for("phone: 開始 starts a game", lambda: player.state()["begun"])
        for name in ("phone-landscape", "phone-portrait"):
            before = player.moving(f"the question runs before turning to {name}")
            w, h, scale, mobile = SCREENS[name]
            b.resize(w, h, scale, mobile=mobile, touch=True)
            b.pump(0.3)
            player.fits(f"turned to {name}", (w, h))
            after = player.moving(f"the question goes on once turned to {name}")
            check(after["begun"] and after["atari"] == before["atari"] and after["ten"] == before["ten"]
                  and after["one"][0] > before["one"][0],
                  f"{player.label}: the game kept through the turn to {name}")
        b.pump(0.3)
        check(not b.errors, "touch: no error on the console: " + "; ".join(b.errors))


def chromium_screens(base, shots):
    """The screenshots at every size (the fit is checked on the way)."""
    with browser.Browser(1000, 720) as b:
        for name, (w, h, scale, mobile) in SCREENS.items():
            b.resize(w, h, scale, mobile=mobile, touch=mobile)
            player = Player(b, f"chromium-{name}", shots=shots)
            player.load(base + "/index.html")
            b.pump(0.3)
            player.fits("on loading", (w, h))
            player.shot("start")


def worker_ready(b):
    """The service worker active and the page's files in its cache."""
    return wait_for("the service worker active", lambda: b.evaluate(
        "navigator.serviceWorker.getRegistration().then(r => r && r.active"
        " && r.active.state === 'activated' && caches.keys())"), 30)


def set_offline(b, offline_):
    """The network off (or on again); False where the browser cannot emulate
    that, and only the server's being gone makes the page offline."""
    if isinstance(b, firefox.Firefox):
        return b.set_offline(offline_)
    b.call("Network.enable")
    b.call("Network.emulateNetworkConditions", offline=offline_, latency=0,
           downloadThroughput=-1, uploadThroughput=-1)
    return True


def plays_offline(b, server, label):
    """With the network off and the server gone (the worker's own requests
    are not the page's, which the emulation takes off the network), the page
    reloads from its worker and plays."""
    base = f"http://127.0.0.1:{server.server_address[1]}"
    player = Player(b, label)
    server.shutdown()
    server.server_close()
    emulated = set_offline(b, True)
    try:
        if emulated:
            check(b.evaluate("navigator.onLine") is False, f"{label}: the network is off")
        else:
            print(f"note: {label}: this browser cannot switch its network off (no network"
                  " emulation over WebDriver BiDi in Firefox ESR 140): the server gone only")
        state = player.load()
        check(state["controller"], f"{label}: the page reloaded offline, from its service worker")
        player.game()
    finally:
        set_offline(b, False)


def offline_play(site, shots, start=browser.Browser, label="chromium-offline"):
    """After one visit, with its service worker active, the page reloads and
    plays with the network off and the server gone."""
    server = browser.serve(site)
    try:
        with start(1000, 720) as b:
            player = Player(b, label)
            player.load(f"http://127.0.0.1:{server.server_address[1]}/index.html")
            worker_ready(b)
            plays_offline(b, server, label)
            b.pump(0.3)
            check(not b.errors, f"{label}: no error on the console: " + "; ".join(b.errors))
    finally:
        server.shutdown()


def cached_files(b):
    """{path: sha256-digest} of what the page's cache holds, per cache."""
    return b.evaluate("""(async () => {
      const out = {};
      for (const name of await caches.keys()) {
        const cache = await caches.open(name);
        out[name] = {};
        for (const request of await cache.keys()) {
          const body = await (await cache.match(request)).arrayBuffer();
          const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", body));
          out[name][new URL(request.url).pathname.replace(/^\\//, "")] =
            "sha256-" + btoa(String.fromCharCode(...digest));
        }
      }
      return out;
    })()""")


def precompress(site, name):
    path = os.path.join(site, name)
    subprocess.run(["brotli", "-f", "-k", "-q", "5", "-o", path + ".br", path], check=True)
    with open(path, "rb") as f, gzip.GzipFile(path + ".gz", "wb", mtime=0) as out:
        out.write(f.read())


def worker_files(site):
    """The digests the site's sw.js names, and its build."""
    text = open(os.path.join(site, "sw.js"), encoding="utf-8").read()
    build = re.search(r'const BUILD = "([0-9a-f]+)"', text).group(1)
    files = json.loads(re.search(r"const FILES = (\{.*?\});", text, re.S).group(1))
    return build, files


def new_build(site, marker):
    """The site as a new build of it: the page changed, its worker written anew."""
    page = os.path.join(site, "index.html")
    with open(page, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("<head>", f'<head>\n<meta name="kenmei-test-build" content="{marker}">', 1)
    with open(page, "w", encoding="utf-8") as f:
        f.write(text)
    offline.write_worker(site)
    for name in ("index.html", "sw.js"):
        precompress(site, name)


def update(site, shots):
    work = tempfile.mkdtemp(prefix="kenmei-update-")
    try:
        copy = os.path.join(work, "site")
        shutil.copytree(site, copy)
        server = browser.serve(copy)
        base = f"http://127.0.0.1:{server.server_address[1]}"
        try:
            with browser.Browser(1000, 720) as b:
                player = Player(b, "chromium-update")
                player.load(base + "/index.html")
                old_build, old_files = worker_files(copy)
                check(worker_ready(b) == [f"kenmei-{old_build}"], "the first build's cache")
                new_build(copy, "2")
                build, files = worker_files(copy)
                check(build != old_build, f"a new build: {old_build} → {build}")
                # The next visit finds the new worker; once it has taken over, the page is the new build's.
                player.load(base + "/index.html")
                wait_for("the new build's worker active", lambda: b.evaluate(
                    "navigator.serviceWorker.getRegistration().then(r => r && r.active"
                    " && r.active.state === 'activated' && r.active.scriptURL) && caches.keys()"
                    f" .then(k => k.length === 1 && k[0] === 'kenmei-{build}')"), 30)
                check(cached_files(b) == {f"kenmei-{build}": files},
                      "one cache left, holding the new build's files and nothing else")
                player.load(base + "/index.html")
                marker = b.evaluate("(document.querySelector('meta[name=kenmei-test-build]') || {}).content")
                check(marker == "2", "the page reloaded is the new build's")
                plays_offline(b, server, "chromium-update")
                b.pump(0.3)
                check(not b.errors, "update: no error on the console: " + "; ".join(b.errors))
        finally:
            server.shutdown()  # again, where the test ended before going offline
    finally:
        shutil.rmtree(work, ignore_errors=True)


def failing_worker(site, shots):
    """A worker that cannot install, or cannot even load, leaves the page as it is."""
    work = tempfile.mkdtemp(prefix="kenmei-worker-")
    try:
        for fault in ("a file of another build", "no sw.js"):
            copy = os.path.join(work, re.sub(r"\W", "-", fault))
            shutil.copytree(site, copy)
            if fault == "no sw.js":
                for name in ("sw.js", "sw.js.br", "sw.js.gz"):
                    os.remove(os.path.join(copy, name))
            else:
                # The worker names the page's digest of before: the page served is another.
                new_build(copy, "stale")
                with open(os.path.join(copy, "index.html"), "a", encoding="utf-8") as f:
                    f.write("<!-- changed after its worker was written -->\n")
                precompress(copy, "index.html")
            server = browser.serve(copy)
            base = f"http://127.0.0.1:{server.server_address[1]}"
            try:
                with browser.Browser(1000, 720) as b:
                    player = Player(b, f"chromium-worker ({fault})")
                    player.load(base + "/index.html")
                    time.sleep(1.5)
                    registration = b.evaluate(
                        "navigator.serviceWorker.getRegistration().then(r => r ? [!!r.active,"
                        " !!r.installing, !!r.waiting] : null).then(r => [r, caches.keys()])"
                        ".then(async ([r, k]) => [r, await k])")
                    check(registration[0] in (None, [False, False, False]) and registration[1] == [],
                          f"{player.label}: no worker installed and no cache kept: {registration}")
                    player.game()
                    b.pump(0.3)
                    # The browser's own report of the worker's failure is no error of the page's.
                    page_errors = [e for e in b.errors if not e.startswith("browser error:")]
                    check(not page_errors, f"{player.label}: no error on the page: " + "; ".join(page_errors))
            finally:
                server.shutdown()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def installable(base, shots):
    with browser.Browser(1000, 720) as b:
        player = Player(b, "chromium-install")
        player.load(base + "/index.html")
        worker_ready(b)
        errors = b.call("Page.getInstallabilityErrors")["installabilityErrors"]
        check(errors == [], f"Chromium reports no installability errors: {errors}")
        manifest = b.call("Page.getAppManifest")
        check(not manifest.get("errors"), f"the manifest reads without errors: {manifest.get('errors')}")
        data = json.loads(manifest["data"])
        check(data["name"] == "Kenmei" and data["display"] == "standalone",
              f"the manifest: {data['name']}, {data['display']}")
        check(data["theme_color"].lower() == "#00ffff", "the window's aqua as the theme colour")
        sizes = {}
        for icon in data["icons"]:
            if icon["type"] == "image/png":
                size = b.evaluate(f"""new Promise((done) => {{
                    const i = new Image(); i.onload = () => done([i.naturalWidth, i.naturalHeight]);
                    i.onerror = () => done(null); i.src = {json.dumps(icon['src'])}; }})""")
                sizes[icon["sizes"]] = size
        check(sizes.get("192x192") == [192, 192] and sizes.get("512x512") == [512, 512],
              f"the icons in 192 and 512 pixels: {sizes}")


# ---- The accessibility tree ----

class Tree:
    def __init__(self, b):
        self.b = b
        nodes = b.call("Accessibility.getFullAXTree")["nodes"]
        self.nodes = {n["nodeId"]: n for n in nodes}

    @staticmethod
    def role(node):
        return node.get("role", {}).get("value")

    @staticmethod
    def name(node):
        return node.get("name", {}).get("value", "")

    @staticmethod
    def prop(node, name):
        for p in node.get("properties", []):
            if p["name"] == name:
                return p["value"].get("value")
        return None

    def find(self, role, name=None):
        return [n for n in self.nodes.values() if not n.get("ignored") and self.role(n) == role
                and (name is None or self.name(n) == name)]

    def below(self, node):
        todo, out = list(node.get("childIds", [])), []
        while todo:
            child = self.nodes.get(todo.pop(0))
            if child:
                out.append(child)
                todo.extend(child.get("childIds", []))
        return out

    def dom_id(self, node):
        return self.b.call("DOM.describeNode", backendNodeId=node["backendDOMNodeId"])["node"].get(
            "attributes", [])

    def click(self, node):
        """A click on the node's own element, where the tree says it is."""
        quad = self.b.call("DOM.getContentQuads", backendNodeId=node["backendDOMNodeId"])["quads"][0]
        x, y = sum(quad[0::2]) / 4, sum(quad[1::2]) / 4
        self.b.click(x, y)


def attribute(attributes, name):
    pairs = dict(zip(attributes[0::2], attributes[1::2]))
    return pairs.get(name)


def accessibility(base, shots):
    with browser.Browser(1000, 720) as b:
        player = Player(b, "chromium-a11y")
        player.load(base + "/index.html")
        b.call("DOM.enable")
        b.call("Accessibility.enable")
        tree = Tree(b)
        groups = [n for n in tree.nodes.values() if tree.name(n) == LEGEND and not n.get("ignored")]
        check(groups and tree.role(groups[0]) in ("group", "radiogroup"),
              f"a group named {LEGEND}: {[tree.role(g) for g in groups]}")
        radios = [n for n in tree.below(groups[0]) if tree.role(n) == "radio"]
        names = [tree.name(n) for n in radios]
        check(len(radios) == 48, f"48 radio buttons in the group ({len(radios)})")
        check(names[0] == EMPTY_CHOICE and names[1].startswith("01") and names[47].startswith("47"),
              f"the names read as on the desktop: {names[0]!r}, {names[1]!r} … {names[47]!r}")
        buttons = {name: tree.find("button", name) for name in ("開始", "終了")}
        check(all(len(found) == 1 for found in buttons.values()), "the buttons 開始 and 終了 by name")
        live = {}
        for node in tree.nodes.values():
            ident = attribute(tree.dom_id(node), "id") if node.get("backendDOMNodeId") and \
                tree.role(node) not in ("StaticText", "InlineTextBox", "radio") else None
            if ident in ("LabelTen", "LabelLimit", "LabelAtari", "LimitNotice"):
                live[ident] = (tree.role(node), tree.prop(node, "live"))
        spoken = {k: v for k, v in live.items() if k != "LabelLimit"}
        check(len(spoken) == 3 and all(v in ("polite", "assertive") for _, v in spoken.values()),
              f"the score, the answers and the seconds' notices are live regions: {live}")
        check(live.get("LabelLimit", ("", ""))[0] == "timer"
              and live["LabelLimit"][1] in (None, "off"),
              f"the seconds field a timer that is not read every tenth: {live.get('LabelLimit')}")

        # A game through the tree: 開始, the empty name, the box's OK.
        tree.click(buttons["開始"][0])
        wait_for("開始 through the tree starts a game", lambda: player.state()["begun"])
        player.moving("the silhouette moves")
        atari = player.state()["atari"]
        tree = Tree(b)
        empty = [n for n in tree.find("radio") if tree.name(n) == EMPTY_CHOICE][0]
        tree.click(empty)
        wait_for("the box after the empty name", lambda: player.state()["box"])
        tree = Tree(b)
        dialogs = tree.find("dialog")
        check(len(dialogs) == 1, f"the box is a dialog in the tree ({len(dialogs)})")
        inside = tree.below(dialogs[0])
        texts = [tree.name(n) for n in inside if tree.role(n) == "StaticText"]
        oks = [n for n in inside if tree.role(n) == "button" and tree.name(n) == "OK"]
        check(any(t.endswith("でした") for t in texts) and "Kenmei" in " ".join(texts + [tree.name(dialogs[0])]),
              f"the dialog holds its caption and text: {texts}")
        spoken = spoken_after_empty_choice(player.state()["boxText"])
        check(spoken in texts, f"the dialog reads the choice and the text unpadded, {spoken!r}: {texts}")
        check(len(oks) == 1, "the dialog's button OK")
        outside = [n for n in tree.find("radio") if n not in inside]
        check(all(tree.prop(n, "disabled") or tree.prop(n, "hidden") or n.get("ignored") or
                  tree.prop(n, "modal") is not None for n in outside) or tree.prop(dialogs[0], "modal"),
              "the box is modal in the tree")
        tree.click(oks[0])
        wait_for("OK through the tree closes the box", lambda: not player.state()["box"])
        wait_for("the answers field changes", lambda: player.state()["atari"] != atari)
        check(True, "a game played through the accessibility tree")


# ---- Firefox's accessibility tree, over AT-SPI ----

def firefox_accessibility(base, shots):
    """What a screen reader on Linux reads of the page in Firefox: Firefox
    with a window on an X server of the test's own (it publishes no tree
    headless), on a D-Bus session and accessibility bus of the test's own
    (scripts/harness/session.py), read and played over AT-SPI as in
    atspi_end_to_end.py: the same checks as Chromium's tree, then 開始, a
    name and OK each pressed through its AT-SPI action."""
    import harness
    import session
    from atspi_end_to_end import Reader

    try:
        launcher = session.require()
    except SystemExit:  # it has said which tool is missing
        return
    saved = dict(os.environ)
    work = tempfile.mkdtemp(prefix="kenmei-firefox-atspi-")
    procs = harness.Processes(work)
    try:
        session.clean_environment(work, harness.start_x_server(procs))
        session.start_session_bus(procs, work)
        session.start_accessibility_bus(procs, launcher)
        os.environ["GNOME_ACCESSIBILITY"] = "1"
        with firefox.Firefox(1000, 720, headless=False) as b:
            import pyatspi  # after the environment points at the test's buses

            player = Player(b, "firefox-atspi", shots=shots)
            player.load(base + "/index.html")
            reader = Reader(pyatspi, b.process)
            app = harness.poll("firefox-atspi: Firefox on the accessibility bus", 60, reader.application, 0.2)

            def page():
                return next((n for n in reader.all_below(app) if reader.role(n) == pyatspi.ROLE_DOCUMENT_WEB
                             and reader.name(n) == "Kenmei"), None)

            document = harness.poll("firefox-atspi: the page in the tree", 60, page, 0.2)
            nodes = reader.all_below(document)
            groups = [n for n in nodes if reader.name(n) == LEGEND
                      and reader.role(n) in (pyatspi.ROLE_PANEL, pyatspi.ROLE_GROUPING)]
            named = [reader.role(n).value_nick for n in nodes if reader.name(n) == LEGEND]
            check(len(groups) == 1, f"firefox-atspi: a group named {LEGEND} ({len(groups)}; named so: {named})")
            radios = [n for n in reader.all_below(groups[0]) if reader.role(n) == pyatspi.ROLE_RADIO_BUTTON]
            names = [reader.name(n) for n in radios]
            check(len(names) == 48 and names[0] == EMPTY_CHOICE
                  and all(name.startswith(f"{code:02d} ") for code, name in enumerate(names[1:], 1)),
                  f"firefox-atspi: the group's 48 radio buttons read as on the desktop:"
                  f" {len(names)}, {names[:2]} … {names[-1:]}")
            buttons = {name: [n for n in nodes if reader.role(n) == pyatspi.ROLE_PUSH_BUTTON
                              and reader.name(n) == name] for name in ("開始", "終了")}
            check(all(len(found) == 1 for found in buttons.values()),
                  f"firefox-atspi: the buttons 開始 and 終了 by name"
                  f" ({ {name: len(found) for name, found in buttons.items()} })")
            ids = ("LabelTen", "LabelLimit", "LabelAtari", "LimitNotice")
            fields = {}

            def status_fields():
                # Read afresh until all four are there: Firefox may publish a
                # field only once the page has written its first text.
                fields.clear()
                for node in reader.all_below(document):
                    attributes = dict(a.split(":", 1) for a in node.getAttributes() if ":" in a)
                    if attributes.get("id") in ids:
                        fields[attributes["id"]] = (attributes.get("xml-roles"), attributes.get("live"))
                return len(fields) == len(ids)

            try:
                harness.poll("firefox-atspi: the four status fields in the tree", 30, status_fields, 0.2)
            except Failure:
                pass  # the check below names what is missing
            spoken = {k: v for k, v in fields.items() if k != "LabelLimit"}
            check(len(spoken) == 3 and all(live in ("polite", "assertive") for _, live in spoken.values()),
                  f"firefox-atspi: the score, the answers and the seconds' notices are live regions: {fields}")
            check(fields.get("LabelLimit", ("", ""))[0] == "timer" and fields["LabelLimit"][1] in (None, "off"),
                  f"firefox-atspi: the seconds field a timer that is not read every tenth: {fields.get('LabelLimit')}")

            # A game through the tree: 開始, the empty name, the box's OK.
            reader.press(buttons["開始"][0], "press")
            wait_for("firefox-atspi: 開始's action starts a game", lambda: player.state()["begun"])
            player.moving("the silhouette moves")
            atari = player.state()["atari"]
            empty = radios[0]
            action = empty.queryAction().getName(0)  # Firefox's "select"
            reader.press(empty, action)
            wait_for(f"firefox-atspi: the empty name's action {action!r} answers: the box",
                     lambda: player.state()["box"])

            def dialog():
                return next((n for n in reader.all_below(app) if reader.role(n) == pyatspi.ROLE_DIALOG
                             and reader.name(n) == "Kenmei"), None)

            box = harness.poll("firefox-atspi: the box a dialog named Kenmei in the tree", 30, dialog, 0.2)
            inside = reader.all_below(box)
            texts = [reader.fresh(box).description]
            for node in inside:
                try:
                    texts.append(node.queryText().getText(0, -1))
                except NotImplementedError:
                    pass
            check(any(t.endswith("でした") for t in texts), f"firefox-atspi: the dialog holds its text: {texts}")
            spoken = spoken_after_empty_choice(player.state()["boxText"])
            check(spoken in texts, f"firefox-atspi: the dialog reads the choice and the text unpadded, {spoken!r}: {texts}")
            check(pyatspi.STATE_MODAL in reader.states(box), "firefox-atspi: the dialog is modal")
            oks = [n for n in inside if reader.role(n) == pyatspi.ROLE_PUSH_BUTTON and reader.name(n) == "OK"]
            check(len(oks) == 1, "firefox-atspi: the dialog's button OK")
            player.shot("box")
            reader.press(oks[0], "press")
            wait_for("firefox-atspi: OK's action closes the box", lambda: not player.state()["box"])
            wait_for("firefox-atspi: the answers field changes", lambda: player.state()["atari"] != atari)
            check(True, "firefox-atspi: a game played through the accessibility tree over AT-SPI")
            b.pump(0.3)
            check(not b.errors, "firefox-atspi: no error on the console: " + "; ".join(b.errors))
    finally:
        procs.stop_all()
        os.environ.clear()
        os.environ.update(saved)
        shutil.rmtree(work, ignore_errors=True)


SECTIONS = {
    "firefox": lambda site, base, shots: firefox_plays(base, shots),
    "touch": lambda site, base, shots: touch(base, shots),
    "screens": lambda site, base, shots: chromium_screens(base, shots),
    "offline": lambda site, base, shots: offline_play(site, shots),
    "firefox-offline": lambda site, base, shots: firefox_missing("firefox-offline") or offline_play(
        site, shots, firefox.Firefox, "firefox-offline"),
    "update": lambda site, base, shots: update(site, shots),
    "failing-worker": lambda site, base, shots: failing_worker(site, shots),
    "installable": lambda site, base, shots: installable(base, shots),
    "accessibility": lambda site, base, shots: accessibility(base, shots),
    "firefox-accessibility": lambda site, base, shots: firefox_missing("firefox-accessibility") or
    firefox_accessibility(base, shots),
}


def mock_site(work):
    """The stand-in page made into a site as the build makes one."""
    site = os.path.join(work, "mock-site")
    os.makedirs(site)
    shutil.copy(os.path.join(HERE, "web_mock", "index.html"), site)
    for name in ("icon.svg", "icon-32.png"):
        shutil.copy(os.path.join(TOP, "assets", "icons", name), site)
    subprocess.run([sys.executable, os.path.join(TOP, "scripts", "web", "offline.py"), site],
                   check=True, stdout=subprocess.DEVNULL)
    for name in ("index.html", "sw.js", "manifest.webmanifest", "icon.svg"):
        precompress(site, name)
    return site


def main():
    args = sys.argv[1:]
    shots = None
    if "--shots" in args:
        shots = args[args.index("--shots") + 1]
        os.makedirs(shots, exist_ok=True)
    only = args[args.index("--only") + 1].split(",") if "--only" in args else list(SECTIONS)
    work = tempfile.mkdtemp(prefix="kenmei-platforms-")
    try:
        site = mock_site(work) if "--mock" in args else args[0]
        server = browser.serve(site)
        base = f"http://127.0.0.1:{server.server_address[1]}"
        failed = []
        for name in only:
            print(f"== {name}", flush=True)
            try:
                SECTIONS[name](site, base, shots)
            except (Failure, browser.BrowserError) as failure:
                print(f"FAIL: {name}: {failure}", flush=True)
                failed.append(name)
        server.shutdown()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("FAILED: " + ", ".join(failed) if failed else "PASS", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

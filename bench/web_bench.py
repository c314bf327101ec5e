#!/usr/bin/python3
"""The program in the browser, measured where the player is: Debian's Chromium,
headless, WebGL through SwiftShader, the site served from 127.0.0.1 with its
precompressed files. Against the floor (web/floor.cpp: a bare Qt window moving
a 200 x 200 picture every 100 ms, built the same way) where a floor makes sense.

- size: kenmei.wasm as built, gzip and brotli;
- first frame: from navigation to the first frame the compositor makes with
  the map's yellow in it (read from a screencast, with the frame's own time),
  with the browser's cache off, median of 5; and to the moment the page shows
  the canvas (the program is running); once more in a browser just started;
- ticks: 100 ticks of the question's clock, timed by the program itself
  (probe.html?ticks=1), against 10.00 s;
- CPU: what every process of the browser spends in 10 s of play, against the
  floor's 10 s.

Usage: web_bench.py BUILD_WEB_DIR [--runs N]"""
import os
import re
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "web"))
import browser  # noqa: E402

MAP_PROBE = (328, 24, 20, 20)  # inside Hokkaido's yellow, in the game's coordinates


def game_origin(b):
    return b.evaluate("(() => { const s = document.getElementById('status');"
                      " if (!s || !s.classList.contains('hidden')) return null;"
                      " const r = document.getElementById('game').getBoundingClientRect();"
                      " return [r.x, r.y, performance.now()]; })()")


# Records when the page hides its loading status, that is when the program
# starts running; a mutation observer costs the page nothing that shows.
SHOWN_WATCH = """
window.kenmeiShown = null;
new MutationObserver((changes, watch) => {
  const s = document.getElementById('status');
  if (s && s.classList.contains('hidden')) { window.kenmeiShown = performance.now(); watch.disconnect(); }
}).observe(document, { subtree: true, attributes: true, attributeFilter: ['class'] });
"""


def first_frame(b, url):
    """Seconds from navigation to the canvas shown, and to the first frame
    that shows the map's yellow, with the browser's cache (and so its cache
    of compiled code) off. The frames are the compositor's own, as it makes
    them (a screencast, each frame with its time): nothing polls the page or
    asks for screenshots while it starts, which on a small machine would take
    the processor from what is measured."""
    b.call("Network.enable")
    b.call("Network.setCacheDisabled", cacheDisabled=True)
    watch = b.call("Page.addScriptToEvaluateOnNewDocument", source=SHOWN_WATCH)["identifier"]
    b.navigate("about:blank")
    b.pump(0.5)
    b.events.clear()
    for attempt in range(10):
        try:
            b.call("Page.startScreencast", format="png", maxWidth=500, maxHeight=360)
            break
        except browser.BrowserError:
            # A browser just started may not have its page attached yet.
            if attempt == 9:
                raise
            b.pump(0.2)
    try:
        b.navigate(url)
        origin = None
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            b.pump(0.05)
            frames = [e["params"] for e in b.events if e.get("method") == "Page.screencastFrame"]
            b.events.clear()
            for frame in frames:
                b.call("Page.screencastFrameAck", sessionId=frame["sessionId"])
            if not frames:
                continue
            if origin is None:
                origin = b.evaluate("(() => { const r = document.getElementById('game');"
                                    " return r && [r.getBoundingClientRect().x,"
                                    " r.getBoundingClientRect().y, performance.timeOrigin]; })()")
                if origin is None:
                    continue
            for frame in frames:
                seen = frame_shows_map(frame, origin)
                if seen is not None:
                    return b.evaluate("window.kenmeiShown") / 1000, seen
        raise browser.BrowserError("no first frame in 30 s")
    finally:
        b.call("Page.stopScreencast")
        b.call("Page.removeScriptToEvaluateOnNewDocument", identifier=watch)


def frame_shows_map(frame, origin):
    """The frame's time after navigation, in seconds, if the frame shows the
    map's yellow at the probe; else None."""
    from PIL import Image  # python3-pil
    import base64
    import io

    image = Image.open(io.BytesIO(base64.b64decode(frame["data"]))).convert("RGB")
    meta = frame["metadata"]
    scale = image.width / meta["deviceWidth"]
    x, y, w, h = MAP_PROBE
    box = [round((origin[0] + x) * scale), round((origin[1] + y - meta["scrollOffsetY"]) * scale)]
    box += [box[0] + max(1, round(w * scale)), box[1] + max(1, round(h * scale))]
    pixels = list(image.crop(box).getdata())
    yellow = sum(1 for c in pixels if c[0] > 230 and c[1] > 230 and c[2] < 30)
    if yellow <= len(pixels) // 2:
        return None
    return meta["timestamp"] - origin[2] / 1000


def ticks(base, count=100):
    with browser.Browser(1000, 720) as b:
        b.navigate(f"{base}/probe.html?ticks=1")
        deadline = time.monotonic() + 30
        while not game_origin(b):
            if time.monotonic() > deadline:
                raise browser.BrowserError("the probe page did not start")
            time.sleep(0.1)
        b.pump(1)
        b.key("b")
        times = []
        deadline = time.monotonic() + count * 0.1 + 20
        while len(times) <= count and time.monotonic() < deadline:
            b.pump(0.5)
            times = [float(m.group(1)) for _, text in b.console
                     for m in [re.match(r"tick ([0-9.]+)", text)] if m]
        if len(times) <= count:
            raise browser.BrowserError(f"only {len(times)} ticks came")
        return (times[count] - times[0]) / 1000, times


def cpu(base, page, start_game):
    """CPU seconds of the whole browser in 10 s, after the page runs."""
    with browser.Browser(1000, 720) as b:
        b.navigate(f"{base}/{page}")
        deadline = time.monotonic() + 30
        while not game_origin(b):
            if time.monotonic() > deadline:
                raise browser.BrowserError(f"{page} did not start")
            time.sleep(0.1)
        if start_game:
            b.key("b")
        time.sleep(2)
        before = browser.process_cpu_seconds(b.process.pid)
        time.sleep(10)
        return browser.process_cpu_seconds(b.process.pid) - before


def main():
    build = sys.argv[1]
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 5
    site = os.path.join(build, "site")
    rows = []
    for name in ("kenmei.wasm", "kenmei.wasm.gz", "kenmei.wasm.br", "kenmei.js.br"):
        rows.append((f"size of {name}", f"{os.path.getsize(os.path.join(site, name)) / 1e6:.2f} MB"))

    # The site as a player gets it; the probe and the floor from the build folder.
    site_server = browser.serve(site)
    server = browser.serve(build)
    site_base = f"http://127.0.0.1:{site_server.server_address[1]}"
    base = f"http://127.0.0.1:{server.server_address[1]}"
    # The first run in a browser just started (its GPU process and WebGL
    # starting too), then the same browser with its cache off.
    with browser.Browser(1000, 720) as b:
        frames = [first_frame(b, f"{site_base}/index.html") for _ in range(runs + 1)]
    started, frames = frames[0], frames[1:]
    shown = statistics.median(f[0] for f in frames)
    seen = statistics.median(f[1] for f in frames)
    rows.append((f"first frame: canvas shown (median of {runs}, cold)", f"{shown:.2f} s"))
    rows.append((f"first frame: map on screen (median of {runs}, cold)", f"{seen:.2f} s"))
    rows.append(("first frame: each run, map on screen",
                 " ".join(f"{f[1]:.2f}" for f in frames)))
    rows.append(("first frame in a browser just started: map on screen", f"{started[1]:.2f} s"))

    seconds, _ = ticks(base)
    rows.append(("100 ticks", f"{seconds:.3f} s ({(seconds / 10 - 1) * 100:+.2f} %)"))

    program = statistics.median(cpu(site_base, "index.html", True) for _ in range(3))
    floor = statistics.median(cpu(base, "probe.html?program=kenmei_floor", False) for _ in range(3))
    rows.append(("CPU of 10 s of play, the whole browser (median of 3)", f"{program:.2f} s"))
    rows.append(("CPU of 10 s of the floor (median of 3)", f"{floor:.2f} s"))
    rows.append(("play against the floor", f"{program / floor:.2f} x"))
    server.shutdown()
    site_server.shutdown()

    width = max(len(r[0]) for r in rows)
    for name, value in rows:
        print(f"{name:<{width}}  {value}")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""The page in the browser, measured where the player meets it: Debian's
Chromium, headless, each site served from 127.0.0.1 with its precompressed
copies, as a static host sends them. With --before SITE, another build of the
site (the page it replaces) is measured alike in the same run, run for run in
turn, so that a busy machine slows both alike.

- download: every byte the page and its service worker fetch on a first visit
  (a browser just started, nothing cached), file by file, as sent (brotli);
- map on screen: from navigation to the first frame the compositor makes with
  the map's yellow in it (a screencast, each frame with its own time), cache
  and service worker bypassed; from the local server, and on a busy school
  line (1.6 Mbit/s, 150 ms each way, DevTools' network emulation);
- CPU: what every process of the browser spends in 10 s of play, the whole
  viewport on the display, with the headless browser's GPU compositor
  (through SwiftShader) and with its software compositor;
- memory: the page's JavaScript heap and WebAssembly memory after loading,
  and (where the page is made of its own elements) after each of 20 games
  played through them, every question answered wrong and its box closed.
Each figure is the median of N runs (5 unless --runs says).

Usage: web_bench.py SITE_DIR [--before SITE_DIR] [--runs N]
       web_bench.py --mock [--before SITE_DIR] [--runs N]   (the tests' stand-in page)"""
import functools
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts", "web"))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
import browser  # noqa: E402

MAP_PROBE = (328, 24, 20, 20)  # inside Hokkaido's yellow, in the game's coordinates
SCHOOL_LINE = {"latency": 150, "downloadThroughput": 1_600_000 / 8, "uploadThroughput": 1_600_000 / 8}


class CountingHandler(browser.Handler):
    """The test server's handler, counting the bytes of each body it sends."""

    def copyfile(self, source, outputfile):
        sent = 0
        while True:
            chunk = source.read(64 * 1024)
            if not chunk:
                break
            outputfile.write(chunk)
            sent += len(chunk)
        with self.server.lock:
            self.server.sent.append((self.path.split("?")[0].lstrip("/"), sent))


def serve_counting(root):
    server = browser.http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(CountingHandler, directory=root))
    server.lock = threading.Lock()
    server.sent = []
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# The moment the page starts running the game: the Qt page hides its loading
# status; the page of its own elements says data-state="ready".
SHOWN_WATCH = """
window.kenmeiShown = null;
new MutationObserver((changes, watch) => {
  const s = document.getElementById('status'), g = document.getElementById('game');
  if ((s && s.classList.contains('hidden')) || (g && g.dataset.state === 'ready')) {
    window.kenmeiShown = performance.now(); watch.disconnect();
  }
}).observe(document, { subtree: true, attributes: true, attributeFilter: ['class', 'data-state'] });
"""

RUNNING = """(() => {
  const s = document.getElementById('status'), g = document.getElementById('game');
  return !!((s && s.classList.contains('hidden')) || (g && g.dataset.state === 'ready'));
})()"""


def wait_running(b, what, timeout=60):
    deadline = time.monotonic() + timeout
    while not b.evaluate(RUNNING):
        if time.monotonic() > deadline:
            raise browser.BrowserError(f"{what} did not start")
        time.sleep(0.05)


def own_elements(b):
    return b.evaluate("!!document.getElementById('RadioGroupKenmei')")


def download(root):
    """{file: bytes sent} of a first visit in a browser just started, until
    the page runs and its service worker (if any) is active and idle."""
    server = serve_counting(root)
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    try:
        with browser.Browser(1000, 720) as b:
            b.navigate(url)
            wait_running(b, url)
            b.evaluate("navigator.serviceWorker ? Promise.race([navigator.serviceWorker.ready,"
                       " new Promise((done) => setTimeout(done, 5000))]).then(() => true) : true")
            time.sleep(1)
        files = {}
        with server.lock:
            for path, sent in server.sent:
                path = path or "index.html"
                files.setdefault(path, []).append(sent)
        return files
    finally:
        server.shutdown()


def brotli_size(root, name):
    path = os.path.join(root, name)
    return os.path.getsize(path + ".br" if os.path.isfile(path + ".br") else path)


def first_frame(b, url, line=None):
    """Seconds from navigation to the page running, and to the first frame
    that shows the map's yellow, with the browser's cache and service worker
    bypassed. Nothing polls the page while it starts: the frames are the
    compositor's own, as it makes them."""
    b.call("Network.enable")
    b.call("Network.setCacheDisabled", cacheDisabled=True)
    b.call("Network.setBypassServiceWorker", bypass=True)
    watch = b.call("Page.addScriptToEvaluateOnNewDocument", source=SHOWN_WATCH)["identifier"]
    b.navigate("about:blank")
    b.pump(0.5)
    b.events.clear()
    b.call("Network.emulateNetworkConditions", offline=False, **(line or {
        "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1}))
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
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            b.pump(0.05)
            frames = [e["params"] for e in b.events if e.get("method") == "Page.screencastFrame"]
            b.events.clear()
            for frame in frames:
                b.call("Page.screencastFrameAck", sessionId=frame["sessionId"])
            if not frames:
                continue
            if origin is None:
                origin = b.evaluate("(() => { const g = document.getElementById('game');"
                                    " if (!g) return null; const r = g.getBoundingClientRect();"
                                    " return [r.x, r.y, r.width / 897, performance.timeOrigin]; })()")
                if origin is None:
                    continue
            for frame in frames:
                seen = frame_shows_map(frame, origin)
                if seen is not None:
                    shown = b.evaluate("window.kenmeiShown")
                    return (shown or 0) / 1000, seen
        raise browser.BrowserError("no frame with the map in 60 s")
    finally:
        b.call("Page.stopScreencast")
        b.call("Page.removeScriptToEvaluateOnNewDocument", identifier=watch)
        b.call("Network.emulateNetworkConditions", offline=False, latency=0,
               downloadThroughput=-1, uploadThroughput=-1)


def frame_shows_map(frame, origin):
    """The frame's time after navigation, in seconds, if the frame shows the
    map's yellow at the probe; else None."""
    from PIL import Image  # python3-pil
    import base64
    import io

    image = Image.open(io.BytesIO(base64.b64decode(frame["data"]))).convert("RGB")
    meta = frame["metadata"]
    scale = image.width / meta["deviceWidth"]
    x, y, w, h = (v * origin[2] for v in MAP_PROBE)
    box = [round((origin[0] + x) * scale), round((origin[1] + y - meta["scrollOffsetY"]) * scale)]
    box += [box[0] + max(1, round(w * scale)), box[1] + max(1, round(h * scale))]
    pixels = list(image.crop(box).getdata())
    yellow = sum(1 for c in pixels if c[0] > 230 and c[1] > 230 and c[2] < 30)
    if yellow <= len(pixels) // 2:
        return None
    return meta["timestamp"] - origin[3] / 1000


def show_whole_viewport(b, width, height):
    """Headless Chromium's window holds its unseen toolbars too (143 px of
    Chromium 156's), so that the page's area on the display is that much
    shorter than the viewport the page is given: what the page shows below
    it (the game's bottom bar, the seconds) never reaches the display, and a
    tick that changes only that draws no frame. The window's contents are
    made the viewport's size."""
    window = b.call("Browser.getWindowForTarget")["windowId"]
    b.call("Browser.setContentsSize", windowId=window, width=width, height=height)


def cpu(url, extra_args=()):
    """CPU seconds of the browser's processes in 10 s of a question running,
    the whole viewport on the display: {"total", "renderer" (the page),
    "gpu-process" (the compositor, through SwiftShader, and the Qt page's
    WebGL), "other"}."""
    with browser.Browser(1000, 720, extra_args=extra_args) as b:
        show_whole_viewport(b, 1000, 720)
        b.navigate(url)
        wait_running(b, url)
        b.pump(1)
        b.key("b")
        time.sleep(2)
        before = browser.process_cpu_by_type(b.process.pid)
        time.sleep(10)
        after = browser.process_cpu_by_type(b.process.pid)
    spent = {kind: seconds - before.get(kind, 0.0) for kind, seconds in after.items()}
    split = {kind: spent.pop(kind, 0.0) for kind in ("renderer", "gpu-process")}
    return {"total": sum(split.values()) + sum(spent.values()), **split, "other": sum(spent.values())}


# Keeps a hand on every WebAssembly memory the page makes or is given by an
# instance, for reading their sizes: the benchmark's own, put in before the
# page's scripts run.
MEMORY_WATCH = """
(() => {
  const memories = window.kenmeiMemories = new Set();
  const keep = (instance) => {
    for (const value of Object.values(instance.exports)) {
      if (value instanceof WebAssembly.Memory) memories.add(value);
    }
    return instance;
  };
  const Memory = WebAssembly.Memory;
  WebAssembly.Memory = function (...args) { const m = new Memory(...args); memories.add(m); return m; };
  WebAssembly.Memory.prototype = Memory.prototype;
  for (const name of ["instantiate", "instantiateStreaming"]) {
    const original = WebAssembly[name];
    if (!original) continue;
    WebAssembly[name] = function (...args) {
      return original.apply(this, args).then((result) => {
        keep(result instanceof WebAssembly.Instance ? result : result.instance);
        return result;
      });
    };
  }
})();
"""


def page_memory(b):
    """MB of the page's JavaScript heap (after a collection) and of its
    WebAssembly memories."""
    b.call("HeapProfiler.enable")
    b.call("HeapProfiler.collectGarbage")
    heap = b.call("Runtime.getHeapUsage")["usedSize"]
    wasm = b.evaluate("[...(window.kenmeiMemories || [])].reduce((s, m) => s + m.buffer.byteLength, 0)")
    return heap / 1e6, wasm / 1e6


# One game through the page's elements: every question answered with the
# empty choice (always wrong) and its box closed, until 開始 is back.
ONE_GAME = """(async () => {
  const $ = (id) => document.getElementById(id);
  const until = async (test) => { while (!test()) await new Promise((r) => setTimeout(r, 5)); };
  $("ButtonBegin").click();
  await until(() => $("ButtonBegin").disabled);
  let questions = 0;
  while ($("ButtonBegin").disabled) {
    const empty = document.querySelector('input[name="kenmei"][value="0"]');
    // The next question has cleared the choice made in the last one.
    await until(() => (!empty.disabled && !empty.checked) || !$("ButtonBegin").disabled);
    if (!$("ButtonBegin").disabled) break;
    empty.click();
    await until(() => $("Box").open);
    $("BoxOk").click();
    await until(() => !$("Box").open);
    questions++;
  }
  return questions;
})()"""


def memory(url, games=20):
    """MB of heap and WebAssembly memory after loading, after game 1 and after game `games`."""
    with browser.Browser(1000, 720) as b:
        b.call("Page.addScriptToEvaluateOnNewDocument", source=MEMORY_WATCH)
        b.navigate(url)
        wait_running(b, url)
        b.pump(1)
        readings = [page_memory(b)]
        if own_elements(b):
            for game in range(1, games + 1):
                questions = b.evaluate(ONE_GAME)
                if questions != 20:
                    raise browser.BrowserError(f"game {game} had {questions} questions")
                if game in (1, games):
                    readings.append(page_memory(b))
        return readings


def measure(site, runs, rows_for):
    """One figure for each site in turn, run after run; {site: [values]}."""
    values = {name: [] for name in site}
    for _ in range(runs):
        for name, path in site.items():
            values[name].append(rows_for(path))
    return values


def main():
    args = sys.argv[1:]
    runs = int(args[args.index("--runs") + 1]) if "--runs" in args else 5
    work = tempfile.mkdtemp(prefix="kenmei-bench-")
    try:
        if "--mock" in args:
            import web_platforms

            sites = {"after": web_platforms.mock_site(work)}
        else:
            sites = {"after": args[0]}
        if "--before" in args:
            sites = {"before": args[args.index("--before") + 1], **sites}
        servers = {name: browser.serve(path) for name, path in sites.items()}
        urls = {name: f"http://127.0.0.1:{s.server_address[1]}/index.html" for name, s in servers.items()}
        table = {}

        # Chromium asks for brotli only over https: the bytes a brotli host
        # sends are the .br copies' of the files fetched.
        loads = measure(sites, runs, download)
        for name, root in sites.items():
            fetched = {f: max(len(run.get(f, [])) for run in loads[name]) for run in loads[name] for f in run}
            sent = {f: statistics.median(sum(run.get(f, [0])) for run in loads[name]) for f in fetched}
            brotli = {f: brotli_size(root, f) * fetched[f] for f in fetched}
            print(f"fetched on a first visit, {name} (KB; median of {runs}):")
            print(f"  {'brotli':>9}  {'as sent':>9}  file")
            for f in sorted(fetched, key=lambda f: -brotli[f]):
                twice = f"  (fetched {fetched[f]} times)" if fetched[f] > 1 else ""
                print(f"  {brotli[f] / 1000:9.1f}  {sent[f] / 1000:9.1f}  {f}{twice}")
            table.setdefault("everything the page downloads, brotli (KB)", {})[name] = \
                f"{sum(brotli.values()) / 1000:.1f}"
            table.setdefault("… as sent to Chromium over http, gzip (KB)", {})[name] = \
                f"{sum(sent.values()) / 1000:.1f}"
            table.setdefault("files fetched more than once", {})[name] = \
                ", ".join(f for f in fetched if fetched[f] > 1) or "none"

        with browser.Browser(1000, 720) as b:
            for line, label in ((None, "local server"), (SCHOOL_LINE, "school line, 1.6 Mbit/s, 150 ms")):
                timed = measure(urls, runs, lambda url: first_frame(b, url, line))
                for name in sites:
                    seen = [t[1] for t in timed[name]]
                    table.setdefault(f"map on screen, {label} (s)", {})[name] = \
                        f"{statistics.median(seen):.2f} ({min(seen):.2f}–{max(seen):.2f})"
                    table.setdefault(f"page running, {label} (s)", {})[name] = \
                        f"{statistics.median(t[0] for t in timed[name]):.2f}"

        # Headless Chromium composites the page through SwiftShader, the GPU
        # emulated on the processor, which costs far more than a GPU would;
        # its software compositor, which Chromium takes where it does not use
        # the GPU, redraws only what changed.
        for args, mode in (((), "GPU compositor through SwiftShader"),
                           (("--disable-gpu-compositing",), "software compositor")):
            spent = measure(urls, runs, lambda url: cpu(url, args))
            for kind, label in (("total", "whole browser"), ("renderer", "the page's renderer"),
                                ("gpu-process", "the GPU process"),
                                ("other", "the browser's other processes")):
                row = table.setdefault(f"CPU of 10 s of play, {mode}: {label} (s)", {})
                medians = {name: statistics.median(run[kind] for run in spent[name]) for name in sites}
                for name in sites:
                    row[name] = f"{medians[name]:.2f}"
                if "before" in sites and medians["before"] > 0:
                    row["ratio"] = f"{medians['after'] / medians['before']:.2f} x"

        held = measure(urls, runs, memory)
        labels = ("after loading", "after game 1", "after game 20")
        for name in sites:
            for i, label in enumerate(labels):
                readings = [run[i] for run in held[name] if len(run) > i]
                if readings:
                    heap = statistics.median(r[0] for r in readings)
                    wasm = statistics.median(r[1] for r in readings)
                    table.setdefault(f"page memory {label}: JS heap + wasm (MB)", {})[name] = \
                        f"{heap + wasm:.2f} ({heap:.2f} + {wasm:.2f})"
        for server in servers.values():
            server.shutdown()
    finally:
        shutil.rmtree(work, ignore_errors=True)

    columns = [c for c in ("before", "after", "ratio") if any(c in row for row in table.values())]
    width = max(len(r) for r in table)
    print(f"\n{'figure':<{width}}  " + "  ".join(f"{c:>24}" for c in columns))
    for figure, row in table.items():
        print(f"{figure:<{width}}  " + "  ".join(f"{row.get(c, '–'):>24}" for c in columns))


if __name__ == "__main__":
    main()

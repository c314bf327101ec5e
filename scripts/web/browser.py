"""The web build served and played in a real browser: a static server on
127.0.0.1 that sends the precompressed files as a web server would, and
Debian's Chromium, headless, driven over the DevTools protocol (WebGL through
SwiftShader, as on a machine without a GPU). Used by the browser tests, the
browser benchmark and `make web-serve`."""

import functools
import http.server
import io
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from harness import die_with_parent, find_tool  # noqa: E402

# What a server must say of the files of the page.
MIME_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".wasm": "application/wasm",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".otf": "font/otf",
    ".woff2": "font/woff2",
    ".css": "text/css",
    ".webmanifest": "application/manifest+json",
    ".txt": "text/plain; charset=utf-8",
}


def accepted_encodings(header):
    """The content codings an Accept-Encoding header takes (those not given
    q=0), lower case."""
    taken = set()
    for item in header.split(","):
        name, _, params = item.strip().partition(";")
        q = params.strip().lower()
        if q.startswith("q=") and float(q[2:] or 0) == 0:
            continue
        if name.strip():
            taken.add(name.strip().lower())
    return taken


def copy_is_current(path, copy):
    """A precompressed copy stands for its file when it was made from the file
    as it is now: the build stamps each copy with its file's modification time
    (touch -r), to the nanosecond. A file changed since has a later time."""
    try:
        return os.stat(copy).st_mtime_ns == os.stat(path).st_mtime_ns
    except OSError:
        return False


class Handler(http.server.SimpleHTTPRequestHandler):
    """Serves the folder; where the browser takes brotli or gzip and a .br or
    .gz copy made from the file as it is now lies beside it, sends that with
    its encoding. Every answer varies with Accept-Encoding."""

    extensions_map = MIME_TYPES
    ENCODINGS = (("br", ".br"), ("gzip", ".gz"))

    def send_head(self):
        path = self.translate_path(self.path)
        accepted = accepted_encodings(self.headers.get("Accept-Encoding", ""))
        for encoding, suffix in self.ENCODINGS:
            if (encoding in accepted and os.path.isfile(path)
                    and os.path.isfile(path + suffix) and copy_is_current(path, path + suffix)):
                body = open(path + suffix, "rb")
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(path))
                self.send_header("Content-Encoding", encoding)
                self.send_header("Content-Length", str(os.fstat(body.fileno()).st_size))
                self.end_headers()
                return body
        return super().send_head()

    def end_headers(self):
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, *args):
        pass


def serve(root, port=0):
    """Starts serving `root` on 127.0.0.1 in a thread; returns the server
    (its port in server.server_address[1])."""
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", port), functools.partial(Handler, directory=root))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def find_chromium():
    return find_tool("chromium", "chromium-browser")


class BrowserError(Exception):
    pass


class Connection:
    """A browser started by the driver, spoken to over one WebSocket with
    numbered commands whose answers come among the browser's events; ends
    the browser and removes its profile when closed. A driver makes its
    `profile`, starts the browser with `_start`, sets `ws`, and says what an event means (`_handle`)
    and where an answer carries an error (`_error_of`)."""

    def _start(self, args, connect, stderr=subprocess.DEVNULL):
        """Starts the browser (`args`, in a session of its own that ends with
        this process) and connects to it (`connect()`), or ends it again."""
        self.process = subprocess.Popen(
            args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr,
            start_new_session=True, preexec_fn=die_with_parent)
        self.errors = []
        self.console = []
        self.events = []
        self._next_id = 0
        try:
            connect()
        except Exception:
            self.close()
            raise

    def _goodbye(self):
        pass

    def close(self):
        try:
            if getattr(self, "ws", None):
                try:
                    self._goodbye()
                finally:
                    self.ws.close()
        except Exception:
            pass
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except OSError:
                pass
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _receive(self, timeout):
        self.ws.settimeout(timeout)
        return json.loads(self.ws.recv())

    def call(self, method, timeout=60, **params):
        self._next_id += 1
        ident = self._next_id
        self.ws.send(json.dumps({"id": ident, "method": method, "params": params}))
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise BrowserError(f"{method}: no answer in {timeout} s")
            message = self._receive(left)
            if message.get("id") == ident:
                error = self._error_of(message)
                if error:
                    raise BrowserError(f"{method}: {error}")
                return message.get("result", {})
            self._handle(message)

    def pump(self, seconds):
        """Takes the page's events for `seconds`."""
        import websocket

        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            try:
                self._handle(self._receive(left))
            except websocket.WebSocketTimeoutException:
                return


class Browser(Connection):
    """One headless Chromium with one page, in a profile of its own that is
    removed afterwards. The page's console errors and uncaught exceptions are
    collected in `errors`, its console lines in `console`."""

    def __init__(self, width=1000, height=720, scale=1, extra_args=()):
        chromium = find_chromium()
        if not chromium:
            raise BrowserError("chromium is not installed")
        self.profile = tempfile.mkdtemp(prefix="kenmei-chromium-")
        args = [
            chromium, "--headless=new", "--no-sandbox", "--no-first-run",
            "--no-default-browser-check", "--disable-extensions", "--mute-audio",
            "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
            "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
            "--remote-debugging-port=0", f"--user-data-dir={self.profile}",
            f"--window-size={width},{height}", *extra_args, "about:blank",
        ]
        self._start(args, lambda: self._connect(width, height, scale))

    def _connect(self, width, height, scale):
        import websocket  # python3-websocket

        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 60
        while not os.path.exists(port_file) or not open(port_file).read().strip():
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise BrowserError("chromium did not open its DevTools port")
            time.sleep(0.05)
        port = int(open(port_file).read().split()[0])
        self.port = port
        pages = []
        while not pages:
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=10) as reply:
                pages = [t for t in json.load(reply) if t.get("type") == "page"]
            if not pages:
                time.sleep(0.05)
        self.ws = websocket.create_connection(pages[0]["webSocketDebuggerUrl"], timeout=60,
                                              suppress_origin=True)
        for domain in ("Page", "Runtime", "Log"):
            self.call(f"{domain}.enable")
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=False)
        self.call("Emulation.setFocusEmulationEnabled", enabled=True)

    # ---- The protocol ----

    def _handle(self, message):
        method = message.get("method")
        params = message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"])
            self.console.append((params["type"], text))
            if params["type"] in ("error", "assert"):
                self.errors.append("console error: " + text)
        elif method == "Runtime.exceptionThrown":
            details = params["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text", "")
            self.errors.append("page error: " + text)
        elif method == "Log.entryAdded":
            entry = params["entry"]
            if entry.get("level") == "error":
                self.errors.append(f"browser error: {entry.get('text')} {entry.get('url', '')}")
        elif method:
            self.events.append(message)

    @staticmethod
    def _error_of(message):
        return message.get("error")

    # ---- What a player does and sees ----

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def reload(self):
        self.call("Page.reload")

    def resize(self, width, height, scale=1, mobile=False, touch=False):
        """The page's viewport in CSS pixels at that device pixel ratio; a
        mobile one (a phone's or a tablet's) reads the page's viewport meta
        and turns as its longer side says; with touch, the page is told of a
        touch screen and taps come as touch events (tap)."""
        orientation = {"type": "portraitPrimary" if height >= width else "landscapePrimary",
                       "angle": 0 if height >= width else 90}
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=mobile, screenOrientation=orientation)
        self.call("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5 if touch else 1)

    def tap(self, x, y):
        """A finger's tap at CSS pixels (x, y) of the viewport."""
        self.call("Input.dispatchTouchEvent", type="touchStart",
                  touchPoints=[{"x": x, "y": y, "radiusX": 4, "radiusY": 4, "force": 1}])
        time.sleep(0.05)
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def screenshot(self, clip=None):
        """The page as the player sees it, as a PIL image in CSS pixels."""
        from PIL import Image  # python3-pil
        import base64

        params = {"format": "png", "captureBeyondViewport": False}
        if clip:
            x, y, w, h = clip
            params["clip"] = {"x": x, "y": y, "width": w, "height": h, "scale": 1}
        data = self.call("Page.captureScreenshot", **params)["data"]
        return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")

    KEYS = {
        "Enter": ("Enter", 13, "\r"), "Escape": ("Escape", 27, ""), "Tab": ("Tab", 9, ""),
        " ": (" ", 32, " "),
    }

    def key(self, key, alt=False, shift=False):
        if key in self.KEYS:
            name, code, text = self.KEYS[key]
        else:
            name, code, text = key, ord(key.upper()), key
        code_name = {"Enter": "Enter", "Escape": "Escape", "Tab": "Tab", " ": "Space"}.get(
            key, "Key" + key.upper())
        modifiers = (1 if alt else 0) | (8 if shift else 0)
        common = {"key": name, "code": code_name, "windowsVirtualKeyCode": code,
                  "nativeVirtualKeyCode": code, "modifiers": modifiers}
        down = dict(common, type="keyDown")
        if text and not alt:
            down["text"] = text
            down["unmodifiedText"] = text
        self.call("Input.dispatchKeyEvent", **down)
        self.call("Input.dispatchKeyEvent", **dict(common, type="keyUp"))

    def click(self, x, y, hold=0.05):
        for kind in ("mouseMoved", "mousePressed"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                      clickCount=1 if kind == "mousePressed" else 0)
        time.sleep(hold)
        self.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left",
                  clickCount=1)


def process_cpu_by_type(root_pid):
    """The CPU time (user + system, seconds) of `root_pid` and every process
    below it that is alive now, by Chromium's process type ("browser" for
    the first, then "renderer", "gpu-process", "utility", ...)."""
    ticks = os.sysconf("SC_CLK_TCK")
    children = {}
    stats = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                # Chromium's children write their arguments back as one line.
                types = [a[7:].decode() for a in f.read().replace(b"\0", b" ").split()
                         if a.startswith(b"--type=")]
        except OSError:
            continue
        pid, ppid = int(entry), int(fields[1])
        children.setdefault(ppid, []).append(pid)
        stats[pid] = ((int(fields[11]) + int(fields[12])) / ticks, types[0] if types else "browser")
    total, todo = {}, [root_pid]
    while todo:
        pid = todo.pop()
        seconds, kind = stats.get(pid, (0.0, "browser"))
        total[kind] = total.get(kind, 0.0) + seconds
        todo.extend(children.get(pid, []))
    return total


def process_cpu_seconds(root_pid):
    """The CPU time (user + system, seconds) of `root_pid` and every process
    below it that is alive now."""
    return sum(process_cpu_by_type(root_pid).values())

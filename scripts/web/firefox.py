"""Debian's Firefox ESR, headless, driven over WebDriver BiDi (Firefox's own
--remote-debugging-port; no geckodriver), with the same small interface as
browser.Browser (Chromium over the DevTools protocol), so that one test plays
the page in both: navigate, evaluate, screenshot, key, click, pump, resize,
and the page's console in `console` and its errors in `errors`."""

import base64
import io
import json
import os
import re
import subprocess
import tempfile
import threading

from browser import BrowserError, Connection
from harness import find_tool

# A profile that starts straight into the page: no first-run pages, no
# update or telemetry traffic (only 127.0.0.1 is reachable anyway).
PREFS = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.enabled": False,
    "app.normandy.enabled": False,
    "extensions.update.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.tabs.remote.autostart": True,
}

# WebDriver's names of the keys the tests press.
KEYS = {"Enter": "\ue007", "Escape": "\ue00c", "Tab": "\ue004"}
ALT, SHIFT = "\ue00a", "\ue008"


def find_firefox():
    return find_tool("firefox-esr", "firefox")


def value_of(remote):
    """A BiDi remote value as plain Python."""
    kind = remote.get("type")
    value = remote.get("value")
    if kind in ("undefined", "null"):
        return None
    if kind == "number" and isinstance(value, str):
        return {"NaN": float("nan"), "-0": 0.0, "Infinity": float("inf"),
                "-Infinity": float("-inf")}[value]
    if kind in ("array", "set"):
        return [value_of(v) for v in value]
    if kind in ("object", "map"):
        return {(k if isinstance(k, str) else value_of(k)): value_of(v) for k, v in value}
    if kind in ("string", "number", "boolean"):
        return value
    return remote


class Firefox(Connection):
    """headless=False: a window on the X server of $DISPLAY instead, where
    Firefox also publishes its accessibility tree over AT-SPI (with
    GNOME_ACCESSIBILITY=1 and an accessibility bus in its environment)."""

    def __init__(self, width=1000, height=720, scale=1, headless=True):
        firefox = find_firefox()
        if not firefox:
            raise BrowserError("firefox-esr is not installed")
        self.profile = tempfile.mkdtemp(prefix="kenmei-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in PREFS.items():
                f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        self._start([firefox, *(["--headless"] if headless else []), "--no-remote", "-profile", self.profile,
                     "--remote-debugging-port=0", f"--window-size={width},{height}", "about:blank"],
                    lambda: self._connect(width, height, scale), stderr=subprocess.PIPE)

    def _listening(self):
        """The WebDriver BiDi address Firefox prints on standard error; the
        rest of its output is read and dropped, so that it never blocks."""
        found = []
        ready = threading.Event()

        def read():
            for line in self.process.stderr:
                m = re.search(rb"WebDriver BiDi listening on (ws://\S+)", line)
                if m and not found:
                    found.append(m.group(1).decode())
                    ready.set()
            ready.set()

        threading.Thread(target=read, daemon=True).start()
        if not ready.wait(60) or not found:
            raise BrowserError("firefox did not open its WebDriver BiDi port")
        return found[0]

    def _connect(self, width, height, scale):
        import websocket  # python3-websocket

        self.ws = websocket.create_connection(self._listening() + "/session", timeout=60,
                                              suppress_origin=True)
        self.call("session.new", capabilities={"alwaysMatch": {"acceptInsecureCerts": True}})
        self.context = self.call("browsingContext.getTree")["contexts"][0]["context"]
        self.call("session.subscribe", events=["log.entryAdded"])
        self.resize(width, height, scale)

    def _goodbye(self):
        self.call("session.end", timeout=5)

    # ---- The protocol ----

    def _handle(self, message):
        if message.get("method") == "log.entryAdded":
            entry = message["params"]
            text = entry.get("text") or ""
            self.console.append((entry.get("method", entry.get("type")), text))
            if entry.get("level") == "error":
                self.errors.append(f"{entry.get('type')} error: {text}")
        elif message.get("method"):
            self.events.append(message)

    @staticmethod
    def _error_of(message):
        if message.get("type") == "error":
            return f"{message.get('error')}: {message.get('message')}"
        return None

    # ---- What a player does and sees ----

    def resize(self, width, height, scale=1, mobile=False, touch=False):
        """The page's viewport in CSS pixels at that device pixel ratio
        (Firefox has no phone emulation here: mobile and touch change nothing;
        tap sends touch input all the same)."""
        self.call("browsingContext.setViewport", context=self.context,
                  viewport={"width": width, "height": height}, devicePixelRatio=scale)

    def set_offline(self, offline):
        """The page's network off (navigator.onLine false, its requests
        failing) or on again."""
        conditions = {"type": "offline"} if offline else None
        try:
            self.call("emulation.setNetworkConditions", networkConditions=conditions,
                      contexts=[self.context])
        except BrowserError as error:
            # Firefox ESR 140 has no network emulation over WebDriver BiDi.
            if "unknown command" in str(error):
                return False
            raise
        return True

    def navigate(self, url):
        self.call("browsingContext.navigate", context=self.context, url=url, wait="interactive")

    def reload(self):
        self.call("browsingContext.reload", context=self.context, wait="interactive")

    def evaluate(self, expression):
        result = self.call("script.evaluate", expression=expression,
                           target={"context": self.context}, awaitPromise=True,
                           resultOwnership="none")
        if result.get("type") == "exception":
            details = result["exceptionDetails"]
            raise BrowserError(f"{expression}: {details.get('text')}")
        return value_of(result["result"])

    def screenshot(self, clip=None):
        """The page as the player sees it, as a PIL image in CSS pixels."""
        from PIL import Image  # python3-pil

        params = {"context": self.context, "origin": "viewport"}
        if clip:
            x, y, w, h = clip
            params["clip"] = {"type": "box", "x": x, "y": y, "width": w, "height": h}
        data = self.call("browsingContext.captureScreenshot", **params)["data"]
        image = Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")
        if clip and image.size != (round(clip[2]), round(clip[3])):
            image = image.resize((round(clip[2]), round(clip[3])))
        return image

    def _actions(self, *sources):
        self.call("input.performActions", context=self.context, actions=list(sources))

    def key(self, key, alt=False, shift=False):
        value = KEYS.get(key, key)
        held = ([ALT] if alt else []) + ([SHIFT] if shift else [])
        steps = ([{"type": "keyDown", "value": k} for k in held]
                 + [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]
                 + [{"type": "keyUp", "value": k} for k in reversed(held)])
        self._actions({"type": "key", "id": "keyboard", "actions": steps})

    def click(self, x, y, hold=0.05):
        self._actions({"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                       "actions": [{"type": "pointerMove", "x": round(x), "y": round(y)},
                                   {"type": "pointerDown", "button": 0},
                                   {"type": "pause", "duration": round(hold * 1000)},
                                   {"type": "pointerUp", "button": 0}]})

    def tap(self, x, y):
        """A finger's tap (a touch pointer) at CSS pixels (x, y)."""
        self._actions({"type": "pointer", "id": "finger", "parameters": {"pointerType": "touch"},
                       "actions": [{"type": "pointerMove", "x": round(x), "y": round(y)},
                                   {"type": "pointerDown", "button": 0},
                                   {"type": "pause", "duration": 50},
                                   {"type": "pointerUp", "button": 0}]})

#!/usr/bin/python3
"""Makes a site of the browser build installable and playable offline: the
icons a home screen asks for (192 and 512 pixels, drawn from the program's SVG
icon by rsvg-convert), the web app manifest, and the service worker, written
from web/sw.js with the digest of every file the page needs, so that each
build's service worker is a new one that keeps that build's files together.
Run once the site holds every other file, before its compressed copies are made.

Usage: offline.py SITE_DIR"""
import base64
import hashlib
import json
import os
import shutil
import subprocess
import sys

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
ICON_SIZES = (192, 512)
# What the page itself loads; the licence texts and compressed copies are not kept.
KEPT = (".html", ".js", ".wasm", ".css", ".woff2", ".woff", ".otf", ".png", ".svg", ".webmanifest")
WORKER = "sw.js"


def digest(path):
    with open(path, "rb") as f:
        return "sha256-" + base64.b64encode(hashlib.sha256(f.read()).digest()).decode()


def kept_files(site):
    """The files the page plays from: the home-screen icons are the browser's
    to fetch when it installs the page, not the page's."""
    left_out = {WORKER} | {f"icon-{size}.png" for size in ICON_SIZES}
    return {name: digest(os.path.join(site, name)) for name in sorted(os.listdir(site))
            if name.endswith(KEPT) and name not in left_out and os.path.isfile(os.path.join(site, name))}


def write_worker(site):
    """Writes SITE/sw.js for the files the site holds now; returns the build's name."""
    files = kept_files(site)
    build = hashlib.sha256(json.dumps(files, sort_keys=True).encode()).hexdigest()[:16]
    with open(os.path.join(TOP, "web", WORKER), encoding="utf-8") as f:
        text = f.read()
    text = text.replace("@KENMEI_BUILD@", build).replace("@KENMEI_FILES@", json.dumps(files, indent=2))
    with open(os.path.join(site, WORKER), "w", encoding="utf-8") as f:
        f.write(text)
    return build


def main():
    site = sys.argv[1]
    svg = os.path.join(TOP, "assets", "icons", "icon.svg")
    for size in ICON_SIZES:
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o",
                        os.path.join(site, f"icon-{size}.png"), svg], check=True)
    shutil.copy(os.path.join(TOP, "web", "manifest.webmanifest"), site)
    print(f"service worker for build {write_worker(site)}")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Serves the site of the browser build on 127.0.0.1, as a static host would:
.wasm as application/wasm, the precompressed .br and .gz copies where the
browser takes them.

Usage: serve.py SITE_DIR [PORT]   (default 8080)"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

site = sys.argv[1] if len(sys.argv) > 1 else "build-web/site"
port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
server = browser.serve(site, port)
print(f"Kenmei: http://127.0.0.1:{server.server_address[1]}/  (Ctrl+C ends)", flush=True)
try:
    while True:
        time.sleep(3600)
except KeyboardInterrupt:
    pass

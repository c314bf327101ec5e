#!/usr/bin/python3
"""The browser build's server sends what it says: every file of the folders
is asked for as a browser asks, and what comes back, decoded as its
Content-Encoding says, must be the file byte for byte.
  - brotli accepted: the .br copy where one lies beside the file, else gzip's
    .gz, else the file itself;
  - gzip only, or nothing, or brotli refused with q=0: likewise;
  - every answer says Vary: Accept-Encoding;
  - a copy older than its file (the file rebuilt, the copy not) is not sent.

Usage: web_serve.py DIR...   (the site, and the build folder with the tests' pages)
Needs the brotli tool (Debian package brotli)."""

import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "web"))
import browser  # noqa: E402

COPIES = {"br": ".br", "gzip": ".gz"}
# What the browser says it takes, and the copies it may be sent, best first.
ASKS = (
    ("gzip, deflate, br", ("br", "gzip")),
    ("br", ("br",)),
    ("gzip", ("gzip",)),
    ("br;q=0, gzip", ("gzip",)),
    ("", ()),
)


def decode(encoding, data):
    if encoding is None:
        return data
    if encoding == "gzip":
        return gzip.decompress(data)
    if encoding == "br":
        return subprocess.run(["brotli", "-d", "-c"], input=data, capture_output=True,
                              check=True).stdout
    raise AssertionError("unknown Content-Encoding %s" % encoding)


def fetch(base, name, accept):
    request = urllib.request.Request(base + "/" + name)
    if accept:
        request.add_header("Accept-Encoding", accept)
    with urllib.request.urlopen(request, timeout=30) as reply:
        return reply.headers, reply.read()


def check_folder(folder):
    """Returns the failures and the number of files that went out compressed
    when brotli was accepted."""
    server = browser.serve(folder)
    base = "http://127.0.0.1:%d" % server.server_address[1]
    failures = []
    sent_br = 0
    try:
        names = sorted(n for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n))
                       and not n.endswith(tuple(COPIES.values())))
        for name in names:
            original = open(os.path.join(folder, name), "rb").read()
            for accept, takes in ASKS:
                expected = next((e for e in takes
                                 if os.path.isfile(os.path.join(folder, name + COPIES[e]))), None)
                headers, body = fetch(base, name, accept)
                said = headers.get("Content-Encoding")
                where = "%s with Accept-Encoding %r" % (name, accept)
                if said != expected:
                    failures.append("%s: Content-Encoding %s, not %s" % (where, said, expected))
                    continue
                if headers.get("Vary") != "Accept-Encoding":
                    failures.append("%s: Vary %r" % (where, headers.get("Vary")))
                if decode(said, body) != original:
                    failures.append("%s: the bytes decoded (%s) are not the file" % (where, said))
                if accept == "br" and said == "br":
                    sent_br += 1
    finally:
        server.shutdown()
    return failures, sent_br, len(names)


def check_stale_copy(folder):
    """A file rebuilt after its copies were made goes out as it is."""
    name = next((n for n in sorted(os.listdir(folder)) if os.path.isfile(os.path.join(folder, n + ".br"))),
                None)
    if name is None:
        return ["no file with a .br copy in %s" % folder]
    work = tempfile.mkdtemp(prefix="kenmei-serve-")
    try:
        for suffix in ("",) + tuple(COPIES.values()):
            if os.path.isfile(os.path.join(folder, name + suffix)):
                shutil.copy2(os.path.join(folder, name + suffix), work)
        path = os.path.join(work, name)
        stat = os.stat(path)
        os.utime(path, ns=(stat.st_atime_ns, stat.st_mtime_ns + 1))
        server = browser.serve(work)
        try:
            headers, body = fetch("http://127.0.0.1:%d" % server.server_address[1], name,
                                  "gzip, deflate, br")
        finally:
            server.shutdown()
        if headers.get("Content-Encoding") or body != open(path, "rb").read():
            return ["%s changed after its copies were made: sent with Content-Encoding %s"
                    % (name, headers.get("Content-Encoding"))]
        return []
    finally:
        shutil.rmtree(work)


def main():
    folders = sys.argv[1:]
    if not folders:
        print("usage: web_serve.py DIR...", file=sys.stderr)
        return 2
    failures = []
    for folder in folders:
        found, sent_br, files = check_folder(folder)
        failures += found
        print("%s: %d files, %d sent as brotli to a browser that takes it" % (folder, files, sent_br))
        if sent_br == 0:
            failures.append("%s: no file went out as brotli" % folder)
    failures += check_stale_copy(folders[0])
    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("PASS: every file sent as its encoding says; a stale copy is not sent")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

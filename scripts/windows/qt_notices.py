#!/usr/bin/env python3
"""Gathers the licences of Qt and of the third-party code that Qt builds into a
static Windows program (Core, Gui, Widgets and the windows platform plugin),
from the attribution files of Qt's own source.

Writes into OUTDIR:
  QtThirdParty.txt  every component's name, version, copyright and licence,
                    followed by the text of each licence once
  LGPL-3.0.txt      the GNU Lesser General Public License 3, under which Qt is used
  GPL-3.0.txt       the GNU General Public License 3, which the LGPL builds on

Usage: qt_notices.py QT_SOURCE_DIR OUTDIR
"""
import json
import os
import sys

# The attribution files of code that a static kenmei.exe carries. Left out:
# code for other platforms (android, wasm, xcb, cocoa, forkfd), modules and
# features the Windows Qt is built without (network, D-Bus, OpenGL, Vulkan,
# JPEG), Qt Test (only in the test programs), and build scripts.
USED = [
    "src/3rdparty/blake2",
    "src/3rdparty/double-conversion",
    "src/3rdparty/easing",
    "src/3rdparty/freetype",
    "src/3rdparty/harfbuzz-ng",
    "src/3rdparty/icc",
    "src/3rdparty/libpng",
    "src/3rdparty/md4",
    "src/3rdparty/md4c",
    "src/3rdparty/md5",
    "src/3rdparty/pcre2",
    "src/3rdparty/pixman",
    "src/3rdparty/rfc6234",
    "src/3rdparty/sha1",
    "src/3rdparty/sha3",
    "src/3rdparty/tinycbor",
    "src/3rdparty/zlib",
    "src/corelib/kernel",
    "src/corelib/text",
    "src/corelib/tools",
    "src/gui/painting",
    "src/gui/text",
]


def entries(folder):
    path = os.path.join(folder, "qt_attribution.json")
    with open(path, encoding="utf-8") as f:
        # Qt's attribution files carry line breaks inside strings.
        data = json.loads(f.read(), strict=False)
    return data if isinstance(data, list) else [data]


def main():
    source, outdir = sys.argv[1:3]
    program, plugin = "kenmei.exe", "windows"
    os.makedirs(outdir, exist_ok=True)
    title = "Third-party code in Qt, as linked into " + program
    out = [
        title,
        "=" * len(title),
        "",
        program + " contains Qt " + version(source) + " (Qt Core, Qt Gui, Qt Widgets and the",
        plugin + " platform plugin), linked statically and used under the GNU Lesser",
        "General Public License version 3 (LGPL-3.0.txt, which builds on",
        "GPL-3.0.txt). Qt is Copyright (C) The Qt Company Ltd. and other contributors.",
        "Qt carries the following third-party code:",
        "",
    ]
    texts = {}
    for rel in USED:
        folder = os.path.join(source, rel)
        if not os.path.exists(os.path.join(folder, "qt_attribution.json")):
            continue
        for entry in entries(folder):
            out.append("* " + entry.get("Name", entry.get("Id", "?")).strip())
            if entry.get("Version"):
                out.append("  Version: " + entry["Version"].strip())
            out.append("  Licence: " + entry.get("License", "?").strip())
            for line in entry.get("Copyright", "").strip().splitlines():
                out.append("  " + line.strip())
            out.append("")
            files = entry.get("LicenseFiles") or (
                [entry["LicenseFile"]] if entry.get("LicenseFile") else [])
            for name in files:
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                    text = f.read().strip()
                texts.setdefault(text, []).append(entry.get("Name", "?").strip())
    for text, names in texts.items():
        out.append("-" * 78)
        out.append("Licence of: " + ", ".join(dict.fromkeys(names)))
        out.append("")
        out.append(text)
        out.append("")
    with open(os.path.join(outdir, "QtThirdParty.txt"), "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(out) + "\n")
    for licence, name in (("LGPL-3.0-only.txt", "LGPL-3.0.txt"), ("GPL-3.0-only.txt", "GPL-3.0.txt")):
        with open(os.path.join(source, "LICENSES", licence), encoding="utf-8") as f:
            text = f.read()
        with open(os.path.join(outdir, name), "w", encoding="utf-8", newline="\r\n") as f:
            f.write(text)


def version(source):
    with open(os.path.join(source, ".cmake.conf"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("set(QT_REPO_MODULE_VERSION"):
                return line.split('"')[1]
    return "6"


if __name__ == "__main__":
    main()

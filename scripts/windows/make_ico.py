#!/usr/bin/env python3
"""Writes the Windows program's icon: one .ico holding the program's own
32 x 32, 16-colour icon (assets/icon.ico, as it is) and the larger and smaller
sizes of the icon theme (assets/icons/icon-N.png, stored as PNG images).

Usage: make_ico.py ASSETS_DIR OUT.ico
"""
import os
import struct
import sys

# The sizes taken from the PNG images; 32 comes from the 16-colour icon.
PNG_SIZES = (16, 24, 48, 64, 128, 256)


def main():
    assets, out = sys.argv[1:3]
    with open(os.path.join(assets, "icon.ico"), "rb") as f:
        ico = f.read()
    reserved, kind, count = struct.unpack("<HHH", ico[:6])
    if reserved != 0 or kind != 1 or count != 1:
        sys.exit("icon.ico: expected one icon image")
    width, height, colours, _, planes, bits, size, offset = struct.unpack("<BBBBHHII", ico[6:22])
    if (width, height, colours, bits) != (32, 32, 16, 4):
        sys.exit("icon.ico: expected 32 x 32 pixels in 16 colours")

    images = []  # (width, height, colours, planes, bits, data), in order of size
    for px in PNG_SIZES:
        with open(os.path.join(assets, "icons", f"icon-{px}.png"), "rb") as f:
            images.append((px, px, 0, 1, 32, f.read()))
    images.append((32, 32, colours, planes, bits, ico[offset:offset + size]))
    images.sort(key=lambda image: (image[0], image[4]))

    header = struct.pack("<HHH", 0, 1, len(images))
    at = 6 + 16 * len(images)
    entries = b""
    for w, h, c, p, b, data in images:
        entries += struct.pack("<BBBBHHII", w % 256, h % 256, c, 0, p, b, len(data), at)
        at += len(data)
    with open(out, "wb") as f:
        f.write(header + entries + b"".join(image[5] for image in images))


if __name__ == "__main__":
    main()

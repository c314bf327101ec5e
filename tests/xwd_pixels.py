#!/usr/bin/env python3
"""Counts the pixels of a picture that lie in a rectangle and satisfy a
condition on r, g, b (0..255); or prints the picture's size. The picture is an
X window dump (xwd, 24 or 32 bits per pixel) or a PNG file (8 bits per
channel, grey, RGB or RGBA, not interlaced).

Usage: xwd_pixels.py FILE X Y WIDTH HEIGHT CONDITION
       xwd_pixels.py FILE size
Example: xwd_pixels.py shot.xwd 0 0 100 20 'r > 200 and b > 200'
"""
import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def load_png(path, data):
    at = len(PNG_SIGNATURE)
    idat = b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = {0: 1, 2: 3, 6: 4, 4: 2}.get(colour)
    if depth != 8 or channels is None or interlace:
        sys.exit(f"{path}: PNG of depth {depth}, colour type {colour}, interlace {interlace} is not handled")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                best = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + best) & 255
        rows.append(line)
        previous = line

    def pixel(x, y):
        at = x * channels
        values = rows[y][at:at + channels]
        return (values[0],) * 3 if channels <= 2 else tuple(values[:3])

    return width, height, pixel


def load(path):
    data = open(path, "rb").read()
    if data.startswith(PNG_SIGNATURE):
        return load_png(path, data)
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    if bits_per_pixel not in (24, 32):
        sys.exit(f"{path}: {bits_per_pixel} bits per pixel is not handled")
    start = header_size + 12 * ncolors
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"
    shifts = [(m & -m).bit_length() - 1 for m in masks]

    def pixel(x, y):
        at = start + y * bytes_per_line + x * step
        value = int.from_bytes(data[at:at + step], order)
        return tuple((value & m) >> s for m, s in zip(masks, shifts))

    return width, height, pixel


def main():
    if sys.argv[2:] == ["size"]:
        width, height, _ = load(sys.argv[1])
        print(width, height)
        return
    path, x, y, w, h, condition = sys.argv[1:7]
    x, y, w, h = int(x), int(y), int(w), int(h)
    width, height, pixel = load(path)
    # A rectangle cut by the picture's edge would count what is not there.
    if w <= 0 or h <= 0 or x < 0 or y < 0 or x + w > width or y + h > height:
        sys.exit(f"{path}: the rectangle {w} x {h} at {x},{y} is not inside the "
                 f"picture of {width} x {height}")
    test = eval("lambda r, g, b: " + condition)  # the test's own expression
    count = 0
    for row in range(y, y + h):
        for column in range(x, x + w):
            if test(*pixel(column, row)):
                count += 1
    print(count)


if __name__ == "__main__":
    main()

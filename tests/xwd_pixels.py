#!/usr/bin/env python3
"""Counts the pixels of an X window dump (xwd, 24 or 32 bits per pixel) that
lie in a rectangle and satisfy a condition on r, g, b (0..255).

Usage: xwd_pixels.py FILE X Y WIDTH HEIGHT CONDITION
Example: xwd_pixels.py shot.xwd 0 0 100 20 'r > 200 and b > 200'
"""
import struct
import sys


def load(path):
    data = open(path, "rb").read()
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
    path, x, y, w, h, condition = sys.argv[1:7]
    x, y, w, h = int(x), int(y), int(w), int(h)
    width, height, pixel = load(path)
    test = eval("lambda r, g, b: " + condition)  # the test's own expression
    count = 0
    for row in range(max(0, y), min(height, y + h)):
        for column in range(max(0, x), min(width, x + w)):
            if test(*pixel(column, row)):
                count += 1
    print(count)


if __name__ == "__main__":
    main()

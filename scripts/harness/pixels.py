#!/usr/bin/env python3
"""Pictures of the program's screens, read as pixels: an X window dump (xwd,
24 or 32 bits per pixel) or a PNG file (8 bits per channel, grey, RGB or RGBA,
not interlaced). As a command it counts the pixels of a rectangle that satisfy
a condition on r, g, b (0..255), or prints the picture's size.

Usage: pixels.py FILE X Y WIDTH HEIGHT CONDITION
       pixels.py FILE size
Example: pixels.py shot.xwd 0 0 100 20 'r > 200 and b > 200'
"""
import array
import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
RGB_MASKS = (0xFF0000, 0x00FF00, 0x0000FF)


class Outside(ValueError):
    """A rectangle that is not wholly inside the picture."""


def _unfilter_png(raw, width, height, channels):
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
    return rows


class Picture:
    """Rows of pixel values; masks and shifts take a value apart into r, g, b."""

    def __init__(self, name, width, height, rows, masks):
        self.name, self.width, self.height, self.rows = name, width, height, rows
        self.masks = masks
        self.shifts = [(m & -m).bit_length() - 1 for m in masks]

    @classmethod
    def from_png(cls, name, data):
        at = len(PNG_SIGNATURE)
        idat = b""
        width = height = depth = colour = interlace = None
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
            sys.exit(f"{name}: PNG of depth {depth}, colour type {colour}, interlace {interlace} is not handled")
        rows = []
        for line in _unfilter_png(zlib.decompress(idat), width, height, channels):
            if channels <= 2:
                rows.append(array.array("I", (v * 0x010101 for v in line[::channels])))
            else:
                rows.append(array.array("I", ((line[i] << 16) | (line[i + 1] << 8) | line[i + 2]
                                              for i in range(0, len(line), channels))))
        return cls(name, width, height, rows, RGB_MASKS)

    @classmethod
    def from_xwd(cls, name, data):
        if len(data) < 100:
            sys.exit(f"{name}: not a window dump ({len(data)} bytes)")
        fields = struct.unpack(">25I", data[:100])
        header_size, width, height = fields[0], fields[4], fields[5]
        byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
        masks = fields[14:17]
        if bits_per_pixel not in (24, 32):
            sys.exit(f"{name}: {bits_per_pixel} bits per pixel is not handled")
        start = header_size + 12 * fields[19]
        step = bits_per_pixel // 8
        order = "little" if byte_order == 0 else "big"
        if step == 4 and sum(masks) == 0xFFFFFF:
            # Servers leave the unused byte as they like (Xvfb sets it): clear
            # it, so that a colour has one value.
            data = bytearray(data)
            pixels = data[start:]
            unused = 3 if order == "little" else 0
            pixels[unused::4] = bytes(len(pixels[unused::4]))
            data[start:] = pixels
        rows = []
        for y in range(height):
            line = data[start + y * bytes_per_line:start + y * bytes_per_line + step * width]
            if step == 4:
                row = array.array("I", line)
                if (order == "little") != (sys.byteorder == "little"):
                    row.byteswap()
            else:
                row = array.array("I", (int.from_bytes(line[i:i + 3], order) for i in range(0, len(line), 3)))
            rows.append(row)
        return cls(name, width, height, rows, masks)

    def value(self, rgb):
        """The pixel value of the colour rgb."""
        return sum((c << s) & m for c, s, m in zip(rgb, self.shifts, self.masks))

    def rgb(self, x, y):
        v = self.rows[y][x]
        return tuple((v & m) >> s for m, s in zip(self.masks, self.shifts))

    def inside(self, rect):
        """rect (x, y, w, h) itself; one cut by the picture's edge is refused,
        as it would count what is not there."""
        x, y, w, h = rect
        if w <= 0 or h <= 0 or x < 0 or y < 0 or x + w > self.width or y + h > self.height:
            raise Outside(f"{self.name}: the rectangle {w} x {h} at {x},{y} is not inside the "
                          f"picture of {self.width} x {self.height}")
        return rect

    def clip(self, rect):
        """The part of rect inside the picture, for searches that may reach past it."""
        x, y, w, h = rect
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + w), min(self.height, y + h)
        return x0, y0, max(0, x1 - x0), max(0, y1 - y0)

    def count_where(self, rect, test):
        """How many pixels of rect satisfy test(r, g, b)."""
        x, y, w, h = self.inside(rect)
        return sum(1 for row in range(y, y + h) for column in range(x, x + w)
                   if test(*self.rgb(column, row)))

    def count(self, rect, rgb):
        """How many pixels of the colour rgb lie in rect (x, y, w, h)."""
        x, y, w, h = self.inside(rect)
        v = self.value(rgb)
        return sum(self.rows[r][x:x + w].count(v) for r in range(y, y + h))

    def bbox(self, rgb, rect=None):
        """The smallest rectangle holding every pixel of the colour rgb in
        rect, or None."""
        x, y, w, h = self.clip(rect or (0, 0, self.width, self.height))
        v = self.value(rgb)
        left, top, right, bottom = None, None, None, None
        for r in range(y, y + h):
            row = self.rows[r][x:x + w]
            if v not in row:
                continue
            first = row.index(v)
            last = len(row) - 1 - row[::-1].index(v)
            top = r if top is None else top
            bottom = r
            left = first if left is None else min(left, first)
            right = last if right is None else max(right, last)
        if top is None:
            return None
        return (x + left, top, right - left + 1, bottom - top + 1)

    def differing(self, other, rect):
        """The pixels (x, y) of rect that differ from those of another picture."""
        x, y, w, h = self.clip(rect)
        return [(c, r) for r in range(y, y + h) if self.rows[r][x:x + w] != other.rows[r][x:x + w]
                for c in range(x, x + w) if self.rows[r][c] != other.rows[r][c]]


def parse(name, data):
    if data.startswith(PNG_SIGNATURE):
        return Picture.from_png(name, data)
    return Picture.from_xwd(name, data)


def load(path):
    with open(path, "rb") as f:
        return parse(path, f.read())


def main():
    if sys.argv[2:] == ["size"]:
        picture = load(sys.argv[1])
        print(picture.width, picture.height)
        return
    path, x, y, w, h, condition = sys.argv[1:7]
    picture = load(path)
    test = eval("lambda r, g, b: " + condition)  # the caller's own expression
    try:
        print(picture.count_where((int(x), int(y), int(w), int(h)), test))
    except Outside as outside:
        sys.exit(str(outside))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Reads window dumps (xwd) of the program for scripts/windows/test.sh.

  shots.py choices SHOT
      The choice list's texts drawn in a Japanese face: every choice shows
      text, and the last character of each entry with a three-character name
      (県, 道, 都 or 府) is drawn the same in every entry that ends in it and
      differently from the other three. A face without these characters would draw them all alike (an
      empty box or nothing). Prints "ok ..." or the fault.
  shots.py changed SHOT_A SHOT_B X Y W H
      The bounding box "left top right bottom" of the pixels that differ
      between the two dumps within the rectangle, or "none". A rectangle
      that leaves either picture is refused. (Pixel counts: ../harness/pixels.py.)
  shots.py text SHOT
      The dark text of a message box above its button: "left top right
      bottom" of its ink, then a hash of the rightmost 40 pixel columns of it,
      placed against their own top and right (so that two boxes can be
      compared whatever the name before), or "none".
"""
import hashlib
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from harness import rects  # noqa: E402
from pixels import load  # noqa: E402

# The last character of each entry of the prefecture list, by code (1 to 47).
LAST = {1: "道", 13: "都", 26: "府", 27: "府"}
# The entries with four-character names, laid out unlike the other 44.
FOUR = {14, 30, 46}


def cell(code, width, height):
    """The cell of the choice with item index `code` in a client area of
    width x height, from the layout: the list is as wide as the client area,
    and what it has more than the layout's width goes evenly to its columns."""
    layout = rects(height)
    left, top, cell_w, cell_h = layout["Choice%d" % code]
    columns = sorted({x for name, (x, _, _, _) in layout.items() if name.startswith("Choice")})
    more = (width - layout["Client"][2]) // len(columns)
    return left + columns.index(left) * more, top, cell_w + more, cell_h


def cell_ink(pixel, code, width, height):
    """The dark pixels of a choice's cell, as a set of (x, y) in the cell."""
    left, top, cell_w, cell_h = cell(code, width, height)
    ink = set()
    for y in range(cell_h):
        for x in range(cell_w):
            r, g, b = pixel(left + x, top + y)
            if g < 128:  # dark on the list's lime ground
                ink.add((x, y))
    return ink


def last_character(ink):
    """The ink of the last character of a cell's text, placed against its own
    right edge: the columns from the right up to the first empty column past
    the first 8 (a character's own gaps are narrower)."""
    columns = {x for x, _ in ink}
    right = max(columns)
    left = right
    while left - 1 in columns or right - left < 8:
        left -= 1
    return frozenset((right - x, y) for x, y in ink if x >= left)


def choices(path):
    picture = load(path)
    width, height, pixel = picture.width, picture.height, picture.rgb
    # The radio mark is the same in every cell: it is what cell 0 shows.
    mark = cell_ink(pixel, 0, width, height)
    shapes = {}
    for code in range(1, 48):
        ink = cell_ink(pixel, code, width, height) - mark
        if len(ink) < 60:
            return f"choice {code} shows no text ({len(ink)} dark pixels)"
        if code in FOUR:
            continue  # their last character stands at another fraction of a pixel
        shapes.setdefault(LAST.get(code, "県"), []).append((code, last_character(ink)))
    for char, drawn in shapes.items():
        first = drawn[0][1]
        for code, shape in drawn[1:]:
            if shape != first:
                return f"the last character {char} of choice {code} is drawn differently from choice {drawn[0][0]}"
    chars = sorted(shapes)
    for i, a in enumerate(chars):
        for b in chars[i + 1:]:
            if shapes[a][0][1] == shapes[b][0][1]:
                return f"{a} and {b} are drawn alike: the face lacks them"
    return "ok " + " ".join(f"{c}x{len(d)}" for c, d in sorted(shapes.items()))


def changed(path_a, path_b, x, y, w, h):
    a, b = load(path_a), load(path_b)
    wa, ha, pa = a.width, a.height, a.rgb
    wb, hb, pb = b.width, b.height, b.rgb
    # A rectangle cut by a picture's edge would find no change where nothing is.
    if w <= 0 or h <= 0 or x < 0 or y < 0 or x + w > min(wa, wb) or y + h > min(ha, hb):
        sys.exit(f"the rectangle {w} x {h} at {x},{y} is not inside the pictures "
                 f"of {wa} x {ha} and {wb} x {hb}")
    xs, ys = [], []
    for row in range(y, y + h):
        for col in range(x, x + w):
            if pa(col, row) != pb(col, row):
                xs.append(col)
                ys.append(row)
    if not xs:
        return "none"
    return f"{min(xs)} {min(ys)} {max(xs)} {max(ys)}"


def text(path):
    picture = load(path)
    width, height, pixel = picture.width, picture.height, picture.rgb
    # The button row takes the bottom of the box; the text stands above it.
    dark = [(x, y) for y in range(0, max(0, height - 50)) for x in range(width)
            if max(pixel(x, y)) < 110]
    if not dark:
        return "none"
    left = min(x for x, _ in dark)
    right = max(x for x, _ in dark)
    top = min(y for _, y in dark)
    bottom = max(y for _, y in dark)
    # The tail: the last 30 columns, inside "でした" (36 pixels at 12 pixels
    # an em), so that nothing of the name before it comes in; placed against
    # its own top, as the name may reach higher.
    tail = [(x, y) for x, y in dark if x > right - 30]
    tail_top = min(y for _, y in tail)
    tail = sorted((right - x, y - tail_top) for x, y in tail)
    digest = hashlib.sha256(repr(tail).encode()).hexdigest()[:16]
    return f"{left} {top} {right} {bottom} {digest}"


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "choices":
        print(choices(args[0]))
    elif command == "changed":
        print(changed(args[0], args[1], *map(int, args[2:6])))
    elif command == "text":
        print(text(args[0]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Looks into the Windows program for scripts/windows/test.sh.

  exe.py has-icon ICO EXE
      Exit status 0 where EXE carries the first picture of the icon file ICO
      byte for byte (as the resource compiler puts it in), 1 where not.
"""
import struct
import sys


def has_icon(ico_path, exe_path):
    with open(ico_path, "rb") as f:
        ico = f.read()
    size, offset = struct.unpack("<II", ico[14:22])
    with open(exe_path, "rb") as f:
        return ico[offset:offset + size] in f.read()


def main():
    if sys.argv[1:2] == ["has-icon"] and len(sys.argv) == 4:
        sys.exit(0 if has_icon(sys.argv[2], sys.argv[3]) else 1)
    sys.exit(__doc__)


if __name__ == "__main__":
    main()

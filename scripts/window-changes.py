#!/usr/bin/env python3
"""Compares two X window dumps of the game's real window taken a moment apart, over the rows
from TOP to BOTTOM (all of them when not given): prints the number of pixels that changed (any
channel by more than 8), how many of them lie on water (a pixel whose blue leads its red and
green in either dump) and how many water pixels there are, so that the smoke run can tell that
the river moves and little else does."""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_dump import read_window_dump  # noqa: E402


def watery(pixel):
    red, green, blue = pixel
    return blue > red + 24 and blue > green + 8


def main():
    try:
        dumps = []
        for path in sys.argv[1:3]:
            with open(path, "rb") as dump_file:
                dumps.append(read_window_dump(dump_file.read()))
    except (OSError, ValueError, struct.error, IndexError) as problem:
        print("window-changes.py: %s" % problem, file=sys.stderr)
        return 1
    (width, height, first), (width2, height2, second) = dumps
    if (width, height) != (width2, height2):
        print("window-changes.py: the window changed its size", file=sys.stderr)
        return 1
    top = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    bottom = int(sys.argv[4]) if len(sys.argv) > 4 else height
    changed = on_water = water = 0
    for y in range(max(top, 0), min(bottom, height)):
        for a, b in zip(first[y], second[y]):
            wet = watery(a) or watery(b)
            water += wet
            if max(abs(a[k] - b[k]) for k in range(3)) > 8:
                changed += 1
                on_water += wet
    print(changed, on_water, water)
    return 0


if __name__ == "__main__":
    sys.exit(main())

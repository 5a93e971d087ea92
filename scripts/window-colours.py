#!/usr/bin/env python3
"""Prints the number of distinct colours in an X window dump and the percentage of the pixels
the most common one covers, so that the smoke run can tell a drawn picture from a blank one
with a cursor on it."""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_dump import read_window_dump  # noqa: E402


def main():
    with open(sys.argv[1], "rb") as dump_file:
        dump = dump_file.read()
    try:
        _, _, rows = read_window_dump(dump)
    except (ValueError, struct.error) as problem:
        print("window-colours.py: %s" % problem, file=sys.stderr)
        return 1
    counts = {}
    for pixels in rows:
        for pixel in pixels:
            counts[pixel] = counts.get(pixel, 0) + 1
    print(len(counts), 100 * max(counts.values(), default=0) // max(sum(counts.values()), 1))
    return 0


if __name__ == "__main__":
    sys.exit(main())

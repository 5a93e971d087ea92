#!/usr/bin/env python3
"""Prints the number of distinct colours in an X window dump (xwd's format, 24 or 32 bits a
pixel, either byte order) and the percentage of the pixels the most common one covers, so that
the smoke run can tell a drawn picture from a blank one with a cursor on it."""
import struct
import sys


def distinct_colours(dump):
    header = struct.unpack_from(">25I", dump, 0)
    header_size, pixmap_format, width, height = header[0], header[2], header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line, colour_count = header[7], header[11], header[12], header[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("not a 24- or 32-bit true-colour dump")
    step = bits_per_pixel // 8
    start = header_size + colour_count * 12
    if start + bytes_per_line * height > len(dump):
        raise ValueError("the dump is shorter than its header says")
    counts = {}
    for row in range(height):
        line = dump[start + row * bytes_per_line:start + row * bytes_per_line + width * step]
        for x in range(0, len(line), step):
            pixel = bytes(line[x:x + 3] if byte_order == 0 else line[x + step - 3:x + step])
            counts[pixel] = counts.get(pixel, 0) + 1
    return counts


def main():
    with open(sys.argv[1], "rb") as dump_file:
        dump = dump_file.read()
    try:
        counts = distinct_colours(dump)
        print(len(counts), 100 * max(counts.values()) // max(sum(counts.values()), 1))
    except (ValueError, struct.error) as problem:
        print("window-colours.py: %s" % problem, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

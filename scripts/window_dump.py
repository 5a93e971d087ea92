"""Reads an X window dump (xwd's format, 24 or 32 bits a pixel, either byte order) into its
width, height and rows of (red, green, blue) pixels, for the smoke run's looks at the game's
real window."""
import struct


def read_window_dump(dump):
    header = struct.unpack_from(">25I", dump, 0)
    header_size, pixmap_format, width, height = header[0], header[2], header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line, colour_count = header[7], header[11], header[12], header[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("not a 24- or 32-bit true-colour dump")
    step = bits_per_pixel // 8
    start = header_size + colour_count * 12
    if start + bytes_per_line * height > len(dump):
        raise ValueError("the dump is shorter than its header says")
    rows = []
    for row in range(height):
        line = dump[start + row * bytes_per_line:start + row * bytes_per_line + width * step]
        pixels = []
        for x in range(0, len(line), step):
            # LSBFirst holds blue, green, red from the lowest byte; MSBFirst ends with red, green, blue.
            if byte_order == 0:
                pixels.append((line[x + 2], line[x + 1], line[x]))
            else:
                pixels.append((line[x + step - 3], line[x + step - 2], line[x + step - 1]))
        rows.append(pixels)
    return width, height, rows

#!/usr/bin/env python3
"""Whether a rectangle of two screenshots (24- or 32-bit BMP files of the same size) differs in
at least a tenth of its pixels: prints the changed and total counts, fails when fewer changed.
Usage: screenshot-region-changed.py BEFORE.bmp AFTER.bmp LEFT TOP RIGHT BOTTOM"""
import struct, sys
def load(path):
    d = open(path, 'rb').read()
    off, = struct.unpack_from('<I', d, 10); w, h = struct.unpack_from('<ii', d, 18); bpp, = struct.unpack_from('<H', d, 28)
    return d, off, w, h, bpp // 8
def pixel(img, x, y):
    d, off, w, h, bp = img
    stride = (w * bp + 3) & ~3
    row = abs(h) - 1 - y if h > 0 else y
    at = off + row * stride + x * bp
    return d[at:at + 3]
a, b = load(sys.argv[1]), load(sys.argv[2])
x0, y0, x1, y1 = map(int, sys.argv[3:7])
changed = sum(pixel(a, x, y) != pixel(b, x, y) for y in range(y0, y1) for x in range(x0, x1))
total = (x1 - x0) * (y1 - y0)
print(changed, total)
sys.exit(0 if changed * 10 >= total else 1)

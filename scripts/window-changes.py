#!/usr/bin/env python3
"""Compares two X window dumps of the game's real window taken a moment apart, over the rows
from TOP to BOTTOM (all of them when not given): prints the number of pixels that changed (any
channel by more than 8), how many of them lie on water (a pixel whose blue leads its red and
green in either dump) and how many water pixels there are, so that the smoke run can tell that
the river moves and little else does.

With --classes (after the dumps and the rows) it tells each changed pixel by what it shows
instead, and prints the changed pixels, then those of water, weather, units, smoke and the
rest. Any number of "--mask X,Y,WIDTH,HEIGHT" leave rectangles out, such as text the game
measures anew every frame."""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_dump import read_window_dump  # noqa: E402

# A weather particle is a streak or a flake a few pixels wide; smoke and moving meshes change
# wider runs of a row.
FLAKE_RUN = 7


def watery(pixel):
    red, green, blue = pixel
    return blue > red + 24 and blue > green + 8


def olive(pixel):
    """The demo's vehicles and soldiers: dull green-brown, darker than the grass and less green
    against their red."""
    red, green, blue = pixel
    return green < 125 and green > blue + 12 and green * 100 < red * 135 + 800 and blue * 100 < green * 70


def marker(pixel):
    """What the interface draws over units and moves with them: owner badges and health bars."""
    red, green, blue = pixel
    return green > 150 and red < 90 and blue < 90


# The colours the game blends over the scene (the demo's .col and smoke texture): rain's heads and
# tails, snowflakes' middles and corners, and the smoke of fires and hits.
RAIN_AND_SNOW = ((140, 153, 191), (102, 115, 153), (255, 255, 255), (217, 230, 255))
SMOKE = ((125, 120, 110),)


def blended(a, b, colours, tolerance):
    """One dump's pixel is the other's blended some way towards one of the colours (or back)."""
    for x, y in ((a, b), (b, a)):
        for colour in colours:
            u = [colour[k] - x[k] for k in range(3)]
            length = sum(v * v for v in u)
            if length < 300:
                continue
            d = [y[k] - x[k] for k in range(3)]
            alpha = sum(d[k] * u[k] for k in range(3)) / length
            if 0.03 < alpha <= 1.05 and max(abs(d[k] - alpha * u[k]) for k in range(3)) <= tolerance:
                return True
    return False


def shadowed(lighter, darker):
    """A unit's shadow moved over the ground: the same colour darker in every channel alike."""
    if min(lighter) == 0 or min(darker) < 4:
        return False
    ratios = [darker[k] / lighter[k] for k in range(3)]
    return max(ratios) < 0.92 and max(ratios) - min(ratios) < 0.12


def classify(a, b, run):
    """What a changed pixel shows, from its two values and the length of the run of changed
    pixels along its row that holds it."""
    if watery(a) and watery(b):
        return "water"
    if run <= FLAKE_RUN and blended(a, b, RAIN_AND_SNOW, 10):
        return "weather"
    if blended(a, b, SMOKE, 14):
        return "smoke"
    lighter, darker = (a, b) if sum(a) >= sum(b) else (b, a)
    if olive(a) or olive(b) or marker(a) or marker(b) or shadowed(lighter, darker):
        return "unit"
    if watery(a) or watery(b):
        return "water"
    return "other"


def changed_pixel(a, b):
    return max(abs(a[k] - b[k]) for k in range(3)) > 8


def parse_masks(arguments):
    masks = []
    for i, argument in enumerate(arguments):
        if argument == "--mask" and i + 1 < len(arguments):
            x, y, width, height = (int(v) for v in arguments[i + 1].split(","))
            masks.append((x, y, x + width, y + height))
    return masks


def main():
    arguments = sys.argv[1:]
    try:
        dumps = []
        for path in arguments[0:2]:
            with open(path, "rb") as dump_file:
                dumps.append(read_window_dump(dump_file.read()))
        masks = parse_masks(arguments)
    except (OSError, ValueError, struct.error, IndexError) as problem:
        print("window-changes.py: %s" % problem, file=sys.stderr)
        return 1
    (width, height, first), (width2, height2, second) = dumps
    if (width, height) != (width2, height2):
        print("window-changes.py: the window changed its size", file=sys.stderr)
        return 1
    rows = [a for a in arguments[2:4] if not a.startswith("--")]
    top = int(rows[0]) if len(rows) > 0 else 0
    bottom = int(rows[1]) if len(rows) > 1 else height
    if "--classes" not in arguments:
        changed = on_water = water = 0
        for y in range(max(top, 0), min(bottom, height)):
            for a, b in zip(first[y], second[y]):
                wet = watery(a) or watery(b)
                water += wet
                if changed_pixel(a, b):
                    changed += 1
                    on_water += wet
        print(changed, on_water, water)
        return 0
    counts = {"water": 0, "weather": 0, "unit": 0, "smoke": 0, "other": 0}
    for y in range(max(top, 0), min(bottom, height)):
        line = [changed_pixel(a, b) for a, b in zip(first[y], second[y])]
        for (x0, y0, x1, y1) in masks:
            if y0 <= y < y1:
                for x in range(max(x0, 0), min(x1, width)):
                    line[x] = False
        x = 0
        while x < width:
            if not line[x]:
                x += 1
                continue
            end = x
            while end < width and line[end]:
                end += 1
            for at in range(x, end):
                counts[classify(first[y][at], second[y][at], end - x)] += 1
            x = end
    total = sum(counts.values())
    print(total, counts["water"], counts["weather"], counts["unit"], counts["smoke"], counts["other"])
    return 0


if __name__ == "__main__":
    sys.exit(main())

# SPDX-License-Identifier: GPL-3.0-or-later
"""What changed between two pictures of the game's window taken a moment apart: each changed pixel
(a channel by more than 8) told by what it shows (water, weather, unit, smoke, other), how many
changed pixels lie on water and how much water there is, so that a scenario can tell that the
river moves and little else does, or that the weather, the water and the units all move."""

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


def changes(first, second, top, bottom, masks=()):
    """The counts over the rows from top to bottom of two pictures of (width, height, rows of
    (r, g, b) bytes), the rectangles (x, y, width, height) of masks left out of every count: "changed",
    "on-water" (changed where either picture shows water), "water-area" (pixels of water in
    either) and the changed pixels by class ("water", "weather", "unit", "smoke", "other")."""
    (width, height, rows_a), (width_b, height_b, rows_b) = first, second
    if (width, height) != (width_b, height_b):
        raise ValueError("the window changed its size")
    counts = dict.fromkeys(("changed", "on-water", "water-area", "water", "weather", "unit", "smoke", "other"), 0)
    for y in range(max(top, 0), min(bottom, height)):
        a_row = [tuple(rows_a[y][x:x + 3]) for x in range(0, width * 3, 3)]
        b_row = [tuple(rows_b[y][x:x + 3]) for x in range(0, width * 3, 3)]
        shown = [True] * width
        for (x0, y0, w, h) in masks:
            if y0 <= y < y0 + h:
                for x in range(max(x0, 0), min(x0 + w, width)):
                    shown[x] = False
        line = []
        for a, b, seen in zip(a_row, b_row, shown):
            wet = seen and (watery(a) or watery(b))
            moved = seen and changed_pixel(a, b)
            counts["water-area"] += wet
            counts["changed"] += moved
            counts["on-water"] += moved and wet
            line.append(moved)
        x = 0
        while x < width:
            if not line[x]:
                x += 1
                continue
            end = x
            while end < width and line[end]:
                end += 1
            for at in range(x, end):
                counts[classify(a_row[at], b_row[at], end - x)] += 1
            x = end
    return counts

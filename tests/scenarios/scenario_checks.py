# SPDX-License-Identifier: GPL-3.0-or-later
"""What a scenario expects: trace lines in order (expect.txt) and its window's looks (window.txt).
The syntax of both is in README.md."""
import os
import re
import struct
import sys
import zlib

import window_changes
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "scripts"))
from window_dump import read_window_dump  # noqa: E402

# The file the runner reads the X server's picture of the game's window into (below out/).
WINDOW_DUMP = "window.xwd"
# And of its whole screen, taken at the same moment.
SCREEN_DUMP = "screen.xwd"


class Pattern:
    """A line of expect.txt: text from a trace line's start, "*" any run of characters; or, after
    "~ ", a regular expression found anywhere in the line."""

    def __init__(self, text):
        self.text = text
        if text.startswith("~ "):
            self.regex = re.compile(text[2:])
        else:
            self.regex = re.compile("^" + ".*".join(re.escape(part) for part in text.split("*")))

    def matches(self, line):
        return self.regex.search(line) is not None


class Expectation:
    """A line of expect.txt: a line to come next in order; "! pattern", no line anywhere;
    "= N pattern", exactly N lines anywhere; "? expression", a condition on the numbers before it."""

    def __init__(self, text, number):
        self.never = text.startswith("! ")
        counted = re.match(r"= (\d+) (.+)", text)
        self.count = int(counted.group(1)) if counted else None
        # "? EXPR": a Python expression over the numbers the "~ " lines matched so far captured by
        # their named groups, which must hold there.
        self.condition = text[2:] if text.startswith("? ") else None
        if self.condition is not None:
            compile(self.condition, f"expect.txt line {number}", "eval")
            self.pattern = None
        else:
            self.pattern = Pattern(counted.group(2) if counted else text[2:] if self.never else text)
        self.where = number

    def anywhere(self):
        return self.never or self.count is not None

    def __str__(self):
        if self.count is not None:
            return f"exactly {self.count} lines {self.pattern.text}"
        if self.condition is not None:
            return "? " + self.condition
        return ("no line " if self.never else "") + self.pattern.text


def captured(match):
    """The named groups of a matched line, numbers as numbers."""
    values = {}
    for name, value in match.groupdict().items():
        try:
            values[name] = float(value)
        except (TypeError, ValueError):
            values[name] = value
    return values


def read_expectations(path):
    expectations = []
    with open(path) as expect:
        for number, line in enumerate(expect, 1):
            line = line.rstrip("\n")
            if line.strip() and not line.startswith("#"):
                expectations.append(Expectation(line, number))
    if not any(not e.anywhere() and e.condition is None for e in expectations):
        raise SystemExit(f"{path}: expects no trace line")
    return expectations


def first_unmet(expectations, lines):
    """The first expectation the trace does not meet, as text; None when it meets them all."""
    at = 0
    values = {}
    for expectation in expectations:
        if expectation.count is not None:
            seen = sum(1 for line in lines if expectation.pattern.matches(line))
            if seen != expectation.count:
                return f"{expectation} (expect.txt line {expectation.where}), but {seen}"
            continue
        if expectation.condition is not None:
            try:
                holds = eval(expectation.condition, {"__builtins__": {"abs": abs, "min": min, "max": max}}, dict(values))
            except NameError as error:
                return f"{expectation} (expect.txt line {expectation.where}): {error}"
            if not holds:
                shown = ", ".join(f"{name} {value:g}" if isinstance(value, float) else f"{name} {value}"
                                  for name, value in values.items() if name in expectation.condition)
                return f"{expectation} (expect.txt line {expectation.where}) is false with {shown}"
            continue
        if expectation.never:
            for line in lines:
                if expectation.pattern.matches(line):
                    return f"{expectation} (expect.txt line {expectation.where}), but: {line}"
            continue
        while at < len(lines) and not expectation.pattern.matches(lines[at]):
            at += 1
        if at == len(lines):
            return f"{expectation} (expect.txt line {expectation.where})"
        values.update(captured(expectation.pattern.regex.search(lines[at])))
        at += 1
    return None


def check_files(settings, root):
    """data.txt's checks of the files a run leaves in its installation (root): "file: PATH" written,
    "holds: PATH PATTERN" a line of it matching, "empty: PATH" a folder left empty."""
    problems = []
    for path in settings.get("file", []):
        if not os.path.exists(os.path.join(root, path)):
            problems.append(f"expected file not written: {path}")
    for line in settings.get("holds", []):
        path, _, text = line.partition(" ")
        pattern = Pattern(text.strip())
        try:
            with open(os.path.join(root, path), encoding="cp1252", errors="replace") as held:
                lines = held.read().splitlines()
        except OSError:
            lines = None
        if lines is None or not any(pattern.matches(held_line) for held_line in lines):
            problems.append(f"{path} holds no line {text.strip()}" if lines is not None else f"no file {path}")
    for path in settings.get("empty", []):
        left = sorted(os.listdir(os.path.join(root, path))) if os.path.isdir(os.path.join(root, path)) else None
        if left:
            problems.append(f"{path} is not left empty: {', '.join(left)}")
        elif left is None:
            problems.append(f"no folder {path}")
    return problems


def read_bmp(path):
    """(width, height, rows of (r, g, b) bytes, top row first) of a 24- or 32-bit BMP."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        raise ValueError(f"{path}: not a BMP")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    step = bits // 8
    stride = (width * step + 3) & ~3
    rows = []
    for y in range(abs(height)):
        source = y if height < 0 else abs(height) - 1 - y
        row = data[offset + source * stride: offset + source * stride + width * step]
        rgb = bytearray()
        for x in range(width):
            b, g, r = row[x * step: x * step + 3]
            rgb += bytes((r, g, b))
        rows.append(bytes(rgb))
    return width, abs(height), rows


def read_png(path):
    """(width, height, rows of (r, g, b) bytes) of an 8-bit RGB or RGBA PNG without interlace."""
    with open(path, "rb") as f:
        data = f.read()
    at, idat, width, height, kind = 8, b"", 0, 0, 2
    while at < len(data):
        length, name = struct.unpack_from(">I4s", data, at)
        body = data[at + 8: at + 8 + length]
        if name == b"IHDR":
            width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or kind not in (2, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlace")
        elif name == b"IDAT":
            idat += body
        at += 12 + length
    step = 3 if kind == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind_of_filter = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1: (y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind_of_filter == 1:
                line[i] = (line[i] + left) & 255
            elif kind_of_filter == 2:
                line[i] = (line[i] + up) & 255
            elif kind_of_filter == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind_of_filter == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        previous = line
        rows.append(bytes(b for x in range(width) for b in line[x * step: x * step + 3]))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(name, body):
        return struct.pack(">I", len(body)) + name + body + struct.pack(">I", zlib.crc32(name + body))

    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def read_window_checks(path):
    """window.txt: "shot N colours >= C", "shot N share <= P" (the commonest colour's percent),
    "shot N region X Y W H GOLDEN TOLERANCE" (the mean difference of a channel), "shot N region
    X Y W H unlike shot M BY" (the same region of shot M differs by at least BY a channel), and
    "window colours >= C", "window share <= P" of the X server's picture of the game's window,
    "screen region X Y W H GOLDEN TOLERANCE" of its picture of the whole screen."""
    checks = []
    if not os.path.exists(path):
        return checks
    with open(path) as window:
        for number, line in enumerate(window, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            ok = len(words) >= 3 and words[0] == "shot" and words[1].isdigit() and (
                (words[2] in ("colours", "share") and len(words) == 5) or (words[2] == "region" and len(words) == 9)
                or (words[2] == "region" and len(words) == 11 and words[7:9] == ["unlike", "shot"]
                    and words[9].isdigit()))
            if not ok and words[0] == "shots":
                ok = read_change_check(words) is not None
            if not ok:
                ok = len(words) == 4 and words[0] == "window" and words[1] in ("colours", "share")
            if not ok:
                ok = len(words) == 8 and words[0] == "screen" and words[1] == "region"
            if not ok:
                raise SystemExit(f"{path}:{number}: not a window check: {line.strip()}")
            checks.append(words)
    return checks


CHANGE_CONDITION = re.compile(r"^(>=|<=)$")


def read_change_check(words):
    """"shots A B rows TOP BOTTOM [mask X,Y,W,H]... where NAME OP VALUE[%]...": (A, B, TOP,
    BOTTOM, masks, conditions), or None when the line is not one. A value with "%" is a share of
    the changed pixels."""
    try:
        where = words.index("where")
        first, second = int(words[1]), int(words[2])
        if words[3] != "rows":
            return None
        top, bottom = int(words[4]), int(words[5])
        masks = []
        rest = words[6:where]
        while rest:
            if rest[0] != "mask":
                return None
            masks.append(tuple(int(v) for v in rest[1].split(",")))
            rest = rest[2:]
        conditions = []
        tail = words[where + 1:]
        if not tail or len(tail) % 3:
            return None
        for name, op, value in zip(tail[0::3], tail[1::3], tail[2::3]):
            if name not in CHANGE_NAMES or not CHANGE_CONDITION.match(op):
                return None
            conditions.append((name, op, float(value.rstrip("%")), value.endswith("%")))
        if any(len(m) != 4 for m in masks):
            return None
        return first, second, top, bottom, masks, conditions
    except (ValueError, IndexError):
        return None


CHANGE_NAMES = ("changed", "on-water", "water-area", "water", "weather", "unit", "smoke", "other")


def check_changes(words, out):
    """The counts of what changed between two shots against the line's conditions."""
    first, second, top, bottom, masks, conditions = read_change_check(words)
    paths = [shot_path(out, first), shot_path(out, second)]
    missing = [path for path in paths if not os.path.exists(path)]
    if missing:
        return [f"screenshot not written: {path}" for path in missing]
    counts = window_changes.changes(read_bmp(paths[0]), read_bmp(paths[1]), top, bottom, masks)
    problems = []
    for name, op, value, share in conditions:
        limit = value * counts["changed"] / 100 if share else value
        if not (counts[name] >= limit if op == ">=" else counts[name] <= limit):
            problems.append(f"shots {first} and {second}: {name} {counts[name]}, expected {op} "
                            f"{value:g}{'% of the changed' if share else ''}")
    if problems:
        problems.append("  what changed: " + ", ".join(f"{name} {counts[name]}" for name in CHANGE_NAMES))
    return problems


def shot_path(out, number):
    return os.path.join(out, f"SShot{number:03d}.bmp")


def last_screenshot(out):
    shots = sorted(name for name in os.listdir(out) if re.match(r"SShot\d+\.bmp$", name)) if os.path.isdir(out) else []
    return os.path.join(out, shots[-1]) if shots else None


def wants_window_dump(checks):
    return any(words[0] in ("window", "screen") for words in checks)


def colour_counts(rows):
    counts = {}
    for row in rows:
        for x in range(0, len(row), 3):
            key = row[x: x + 3]
            counts[key] = counts.get(key, 0) + 1
    return counts


def looks_within(counts, pixels, words, path):
    """The problem with "colours >= C" or "share <= P" of the counts, or None."""
    value = len(counts) if words[0] == "colours" else 100 * max(counts.values(), default=0) // max(pixels, 1)
    limit = int(words[2])
    if not {">=": value >= limit, "<=": value <= limit}.get(words[1], False):
        return f"{path}: {words[0]} {value}, expected {words[1]} {limit}"
    return None


def region_of(rows, x, y, w, h):
    return [row[x * 3: (x + w) * 3] for row in rows[y: y + h]]


def mean_difference(first, second, w, h):
    return sum(abs(a - b) for got, want in zip(first, second) for a, b in zip(got, want)) / (w * h * 3)


def golden_problem(region, w, h, golden_path, where, tolerance, update_goldens):
    """The problem with the region (where names it) against the golden PNG, or None; with
    update_goldens the region becomes the golden."""
    if update_goldens:
        write_png(golden_path, w, h, region)
        return None
    gw, gh, golden = read_png(golden_path)
    if (gw, gh) != (w, h):
        return f"{golden_path}: {gw} x {gh}, the region is {w} x {h}"
    mean = mean_difference(region, golden, w, h)
    if mean > float(tolerance):
        return (f"{where} differs from {os.path.basename(golden_path)} by {mean:.2f} a channel "
                f"(at most {tolerance})")
    return None


def check_screen_region(words, out, folder, update_goldens):
    """"screen region X Y W H GOLDEN TOLERANCE" against the X server's picture of its screen: what
    a person sees, the window's place on the screen included."""
    path = os.path.join(out, SCREEN_DUMP)
    if not os.path.exists(path):
        return [f"the X server's screen was not read back: no {path}"]
    try:
        with open(path, "rb") as dump:
            width, height, pixels = read_window_dump(dump.read())
    except (ValueError, struct.error) as problem:
        return [f"{path}: {problem}"]
    x, y, w, h = (int(v) for v in words[2:6])
    if x < 0 or y < 0 or x + w > width or y + h > height:
        return [f"{path}: region {x} {y} {w} {h} outside the {width} x {height} screen"]
    rows = [bytes(channel for pixel in row for channel in pixel) for row in pixels]
    region = region_of(rows, x, y, w, h)
    problem = golden_problem(region, w, h, os.path.join(folder, words[6]), f"{path}: region {x} {y} {w} {h}",
                             words[7], update_goldens)
    return [problem] if problem else []


def check_window(checks, out, folder, update_goldens=False):
    problems = []
    for words in checks:
        if words[0] == "shots":
            problems += check_changes(words, out)
            continue
        if words[0] == "screen":
            problems += check_screen_region(words, out, folder, update_goldens)
            continue
        if words[0] == "window":
            path = os.path.join(out, WINDOW_DUMP)
            if not os.path.exists(path):
                problems.append(f"the game's window was not read back from the X server: no {path}")
                continue
            try:
                with open(path, "rb") as dump:
                    width, height, rows = read_window_dump(dump.read())
            except (ValueError, struct.error) as problem:
                problems.append(f"{path}: {problem}")
                continue
            counts = {}
            for pixels in rows:
                for pixel in pixels:
                    counts[pixel] = counts.get(pixel, 0) + 1
            problem = looks_within(counts, width * height, words[1:], path + " (the X server's picture)")
            if problem:
                problems.append(problem)
            continue
        path = shot_path(out, int(words[1]))
        if not os.path.exists(path):
            problems.append(f"screenshot not written: {path}")
            continue
        width, height, rows = read_bmp(path)
        if words[2] in ("colours", "share"):
            problem = looks_within(colour_counts(rows), width * height, words[2:], path)
            if problem:
                problems.append(problem)
            continue
        x, y, w, h = (int(v) for v in words[3:7])
        if x < 0 or y < 0 or x + w > width or y + h > height:
            problems.append(f"{path}: region {x} {y} {w} {h} outside the {width} x {height} shot")
            continue
        region = region_of(rows, x, y, w, h)
        if words[7] == "unlike":
            other = shot_path(out, int(words[9]))
            if not os.path.exists(other):
                problems.append(f"screenshot not written: {other}")
                continue
            ow, oh, other_rows = read_bmp(other)
            if (ow, oh) != (width, height):
                problems.append(f"{other}: {ow} x {oh}, shot {words[1]} is {width} x {height}")
                continue
            mean = mean_difference(region, region_of(other_rows, x, y, w, h), w, h)
            if mean < float(words[10]):
                problems.append(f"{path}: region {x} {y} {w} {h} differs from shot {words[9]}'s by {mean:.2f} a "
                                f"channel (at least {words[10]})")
            continue
        problem = golden_problem(region, w, h, os.path.join(folder, words[7]), f"{path}: region {x} {y} {w} {h}",
                                 words[8], update_goldens)
        if problem:
            problems.append(problem)
    return problems

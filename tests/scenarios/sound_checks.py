# SPDX-License-Identifier: GPL-3.0-or-later
"""What a scenario expects of its sound (sound.txt): the 44,100 Hz stereo 16-bit mix that SDL2's
disk driver wrote, looked at half a second at a time. The syntax is in README.md."""
import math
import os
import re
import struct

RATE = 44100
HALF = RATE // 2
# A half-second holds sound when a channel's root mean square is above this.
LOUD_RMS = 100
# The first sample this loud starts the first sound.
LOUD_SAMPLE = 64
# Neighbours of a tone, below and above it, for the tone to stand above.
TONE_NEIGHBOUR_HZ = 30
TONE_ABOVE_DB = 20
# A spoken line is taken to cover this many half-seconds from its start.
SPEECH_HALVES = 4
SPOKEN = re.compile(r"Sound started: voice voices\\\S+ at tick \d+, output frame (\d+)")
MUSIC = re.compile(r"Sound started: music \S+ at tick \d+, output frame (\d+)")


def read_sound_checks(path):
    """sound.txt: "heard within S", "heard within S of music", "loud >= N", "panned >= N", "centred", "tone HZ >= P"."""
    checks = []
    if not os.path.exists(path):
        return checks
    shapes = {"heard": (3, 5), "loud": (3,), "panned": (3,), "centred": (1,), "tone": (4,)}
    with open(path) as sound:
        for number, line in enumerate(sound, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if len(words) not in shapes.get(words[0], ()) or (len(words) == 5 and words[3:] != ["of", "music"]):
                raise SystemExit(f"{path}:{number}: not a sound check: {line.strip()}")
            checks.append(words)
    return checks


def read_mix(path):
    with open(path, "rb") as mix:
        data = mix.read()
    return struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])


def halves(samples):
    """(left, right) sample runs of each whole half-second."""
    window = 2 * HALF
    return [(samples[s: s + window: 2], samples[s + 1: s + window: 2])
            for s in range(0, len(samples) - window + 1, window)]


def rms(part):
    return math.sqrt(sum(v * v for v in part) / len(part)) if part else 0.0


def power(part, hertz):
    """The power of one frequency in the run (Goertzel)."""
    w = 2 * math.cos(2 * math.pi * hertz / RATE)
    a = b = 0.0
    for v in part:
        a, b = v + w * a - b, a
    return a * a + b * b - w * a * b + 1.0


def spoken_halves(trace_lines):
    """The half-seconds a spoken line covers, from the trace's sound starts."""
    covered = set()
    for line in trace_lines:
        m = SPOKEN.search(line)
        if m:
            start = int(m.group(1)) // HALF
            covered.update(range(start, start + SPEECH_HALVES))
    return covered


def music_start(trace_lines):
    """The output frame the first traced music start took effect at, or None."""
    return next((int(m.group(1)) for m in map(MUSIC.search, trace_lines) if m), None)


def check_heard(words, samples, trace_lines):
    """A loud half-second within S seconds of the mix's start, or of the music's traced start: a
    machine under load may take longer than S to reach the music, which is not what is heard."""
    start = 0
    if len(words) == 5:
        start = music_start(trace_lines)
        if start is None:
            return "no music start traced (the TraceSounds setting)"
    within = int(float(words[2]) * 2)
    levels = [(rms(left), rms(right)) for left, right in halves(samples[2 * start:])]
    if not any(max(level) > LOUD_RMS for level in levels[:within]):
        return f"no sound within the first {words[2]} s" + (" of the music" if len(words) == 5 else "")
    return None


def check_one(words, samples, trace_lines):
    """A problem as text, or None."""
    parts = halves(samples)
    levels = [(rms(left), rms(right)) for left, right in parts]
    kind = words[0]
    if kind == "heard":
        return check_heard(words, samples, trace_lines)
    elif kind in ("loud", "panned"):
        loud = [level for level in levels if max(level) > LOUD_RMS]
        if kind == "panned":
            loud = [level for level in loud if abs(level[0] - level[1]) > 0.25 * max(level)]
        if len(loud) < int(words[2]):
            return f"{len(loud)} {kind} half-seconds, expected >= {words[2]}"
    elif kind == "centred":
        loud = next((i for i, v in enumerate(samples) if abs(v) > LOUD_SAMPLE), None)
        if loud is None:
            return "the mix is silent"
        first = loud & ~1
        left = sum(abs(v) for v in samples[first: first + 4000: 2])
        right = sum(abs(v) for v in samples[first + 1: first + 4001: 2])
        if abs(left - right) > 0.02 * max(left, right):
            return f"the first sound is not centred: left {left}, right {right}"
    elif kind == "tone":
        hertz, share = float(words[1]), float(words[3])
        covered = spoken_halves(trace_lines)
        heard = []
        for number, (left, _) in enumerate(parts):
            # The first second is never taken as covered: the music must start with the mission.
            if number >= 2 and number in covered:
                continue
            around = (power(left, hertz - TONE_NEIGHBOUR_HZ) + power(left, hertz + TONE_NEIGHBOUR_HZ)) / 2
            heard.append(10 * math.log10(power(left, hertz) / around) >= TONE_ABOVE_DB)
        if not any(heard[:2]):
            return f"no {words[1]} Hz tone in the first second"
        if len(heard) < 4 or 100 * sum(heard) < share * len(heard):
            return f"the {words[1]} Hz tone in {sum(heard)} of {len(heard)} half-seconds free of speech, " \
                   f"expected >= {words[3]}%"
    return None


def check_sound(checks, mix_path, trace_lines):
    if not checks:
        return []
    if not os.path.exists(mix_path) or os.path.getsize(mix_path) == 0:
        return [f"no sound written: {mix_path}"]
    samples = read_mix(mix_path)
    problems = []
    for words in checks:
        problem = check_one(words, samples, trace_lines)
        if problem:
            problems.append(f"sound.txt \"{' '.join(words)}\": {problem} ({mix_path})")
    return problems

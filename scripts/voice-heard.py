#!/usr/bin/env python3
"""What one copy of the game said into its microphone against what another copy played.

  voice-heard.py capture PHRASE.wav CAPTURE.raw [SECONDS]
      writes the microphone's input for SDL's disk driver: the phrase at 8 kHz, 16-bit mono, with
      a pause after it, over and over for SECONDS (48 by default) (the microphone is open from the
      voice connect on, so some later repetition is the one said after the talker chose the
      listeners; a loaded machine makes that later, so the input must last as long as the run
      may).
  voice-heard.py compare PHRASE.wav HEARD.raw [MUSIC_HZ]
      finds one whole repetition in the listener's output (SDL's disk driver: 44,100 Hz s16
      stereo) and compares it per 100 ms with what was said: the loudness within 3 dB of the
      phrase's, the waveform correlated at 0.9 or better with the phrase coded and decoded by
      libgsm itself. The disk driver's clock is not the voice layer's, so the listener's
      playback slips against the talker's frames now and then; a slip spoils a part or two, and
      nine parts in ten must pass. With MUSIC_HZ, the game's own music must go on beside the
      voice: in a pause before or after the phrase that tone stands 10 dB above its neighbours
      30 Hz away.
  voice-heard.py absent PHRASE.wav HEARD.raw
      passes when no repetition of the phrase is in the output (a talker never hears itself).
"""
import ctypes
import math
import struct
import sys
import wave

RATE = 8000
FRAME = 160  # 20 ms
PAUSE = RATE * 3 // 4
REPEATS = 12
OUT_RATE = 44100
STEP = OUT_RATE / RATE
PART = RATE // 10  # 100 ms
LOUD = 500  # RMS of a part worth comparing: the pauses between words are not
ENVELOPE = RATE // 100  # 10 ms
HEARD = 0.8  # the envelopes' agreement that counts as the phrase


def read_phrase(path):
    with wave.open(path, "rb") as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2:
            sys.exit("%s: not 16-bit mono" % path)
        rate = w.getframerate()
        data = w.readframes(w.getnframes())
    src = struct.unpack("<%dh" % (len(data) // 2), data)
    count = int(len(src) * RATE / rate)
    out = []
    for n in range(count):
        at = n * rate / RATE
        i = int(at)
        f = at - i
        b = src[i + 1] if i + 1 < len(src) else src[i]
        out.append(int(round(src[i] * (1 - f) + b * f)))
    # A whole number of frames per repetition keeps every repetition on the same frame edges.
    period = (len(out) + PAUSE + FRAME - 1) // FRAME * FRAME
    return out + [0] * (period - len(out))


def gsm_round_trip(samples):
    lib = ctypes.CDLL("libgsm.so.1")
    lib.gsm_create.restype = ctypes.c_void_p
    lib.gsm_encode.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_short), ctypes.c_char_p]
    lib.gsm_decode.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_short)]
    lib.gsm_destroy.argtypes = [ctypes.c_void_p]
    enc, dec = lib.gsm_create(), lib.gsm_create()
    out = []
    for at in range(0, len(samples) - FRAME + 1, FRAME):
        frame = (ctypes.c_short * FRAME)(*samples[at : at + FRAME])
        coded = ctypes.create_string_buffer(33)
        lib.gsm_encode(enc, frame, coded)
        decoded = (ctypes.c_short * FRAME)()
        lib.gsm_decode(dec, coded, decoded)
        out.extend(decoded)
    lib.gsm_destroy(enc)
    lib.gsm_destroy(dec)
    return out


def rms(s, at, count):
    part = s[max(at, 0) : max(at + count, 0)]
    return math.sqrt(sum(v * v for v in part) / count) if part else 0.0


def at_8k(left, phase):
    """The output back at 8 kHz, read between its samples from phase on."""
    out = []
    at = phase
    while at + 1 < len(left):
        i = int(at)
        f = at - i
        out.append(left[i] * (1 - f) + left[i + 1] * f)
        at += STEP
    return out


def envelope(s):
    return [rms(s, at, ENVELOPE) for at in range(0, len(s) - ENVELOPE + 1, ENVELOPE)]


def pearson(a, b):
    n = len(a)
    ma, mb = sum(a) / n, sum(b) / n
    xy = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    xx = sum((x - ma) ** 2 for x in a)
    yy = sum((y - mb) ** 2 for y in b)
    return xy / math.sqrt(xx * yy) if xx > 0 and yy > 0 else 0.0


def best_correlation(heard, at, reference, ref_at, reach):
    """The best normalised correlation of a part of the reference with the heard samples near
    at, and the lag that gives it."""
    ref = reference[ref_at : ref_at + PART]
    yy = sum(y * y for y in ref)
    best, lag = 0.0, 0
    for d in range(-reach, reach + 1):
        start = at + d
        if start < 0 or start + PART > len(heard):
            continue
        part = heard[start : start + PART]
        xx = sum(x * x for x in part)
        if xx <= 0 or yy <= 0:
            continue
        c = sum(x * y for x, y in zip(part, ref)) / math.sqrt(xx * yy)
        if c > best:
            best, lag = c, d
    return best, lag


def left_channel(path):
    data = open(path, "rb").read()
    return struct.unpack("<%dh" % (len(data) // 4 * 2), data[: len(data) // 4 * 4])[0::2]


def phrase_start(said, heard):
    """Where in the heard 8 kHz samples a whole repetition starts and how well the 10 ms loudness
    envelopes agree there (Pearson), which the game's front end music does not come near."""
    es, eh = envelope(said), envelope(heard)
    if len(eh) < len(es):
        return 0, 0.0
    scores = [pearson(es, eh[d : d + len(es)]) for d in range(len(eh) - len(es) + 1)]
    start = max(range(len(scores)), key=scores.__getitem__)
    return start * ENVELOPE, scores[start]


def absent(phrase_path, heard_path):
    _, score = phrase_start(read_phrase(phrase_path), at_8k(left_channel(heard_path), 0.0))
    if score >= HEARD:
        sys.exit("the phrase is in %s (envelopes agree at %.2f)" % (heard_path, score))
    print("the phrase is not in %s (envelopes agree at %.2f at best)" % (heard_path, score))


def tone_above_neighbours(part, hertz):
    def power(h):
        w = 2 * math.cos(2 * math.pi * h / OUT_RATE)
        a = b = 0.0
        for v in part:
            a, b = v + w * a - b, a
        return a * a + b * b - w * a * b + 1.0

    return 10 * math.log10(power(hertz) / ((power(hertz - 30) + power(hertz + 30)) / 2))


def check_music(left, pauses, hertz):
    """The pauses are (start, end) in 8 kHz samples of the output."""
    checked = []
    for start, end in pauses:
        first, last = int(start * STEP), int(end * STEP)
        if first < 0 or last > len(left):
            continue
        checked.append(tone_above_neighbours(left[first:last], hertz))
    if not checked:
        sys.exit("no pause around the phrase to hear the music in")
    print("music at %.2f Hz in the pauses: %s dB above its neighbours"
          % (hertz, ", ".join("%.1f" % db for db in checked)))
    # The one before may hold the chat's own sound, the one after may be cut short by the end.
    if max(checked) < 10:
        sys.exit("the game's music does not go on beside the voice")


def compare(phrase_path, heard_path, music_hz=None):
    said = read_phrase(phrase_path)
    period = len(said)
    reference = gsm_round_trip(said + said)[period:]
    left = left_channel(heard_path)
    at0, score = phrase_start(said, at_8k(left, 0.0))
    if score < HEARD:
        sys.exit("the phrase is not in what was heard (envelopes agree at %.2f at best)" % score)

    loud = [p for p in range(0, period - PART + 1, PART) if rms(said, p, PART) >= LOUD]
    if len(loud) < 10:
        sys.exit("the phrase has only %d loud parts" % len(loud))
    # Where between its samples the mixer read the 8 kHz stream: the loudest part decides.
    loudest = max(loud, key=lambda p: rms(said, p, PART))
    phase = max((h / 2 for h in range(11)),
                key=lambda ph: best_correlation(at_8k(left, ph), at0 + loudest, reference, loudest, 96)[0])
    heard = at_8k(left, phase)

    passed, worst_db, correlations = 0, 0.0, []
    lag = 0
    for p in loud:
        c, d = best_correlation(heard, at0 + p + lag, reference, p, 96)
        if c >= 0.5:
            lag += d  # follow the slow slip of the listener's clock
        db = 20 * math.log10(max(rms(heard, at0 + p + lag, PART), 1.0) / rms(said, p, PART))
        correlations.append(c)
        worst_db = max(worst_db, abs(db))
        if c >= 0.9 and abs(db) <= 3.0:
            passed += 1
    correlations.sort()
    print("phrase heard %.2f s into the listener's output (envelopes agree at %.2f): %d of %d parts of 100 ms pass, "
          "correlation median %.3f, lowest %.3f; loudness off by %.1f dB at most"
          % (at0 / RATE, score, passed, len(loud), correlations[len(loud) // 2], correlations[0], worst_db))
    if passed * 10 < len(loud) * 9:
        sys.exit("too few parts pass")
    if music_hz is not None:
        # Half a second of each pause, 50 ms clear of the talk: the listener's playback makes up
        # its slip in the pauses, so the next repetition may come a little early.
        voiced = max(i for i, v in enumerate(said) if abs(v) > 64) + 1
        margin, span = RATE // 20, RATE // 2
        before = at0 - margin - span
        after = at0 + lag + voiced + margin
        check_music(left, [(before, before + span), (after, after + span)], music_hz)


def capture(phrase_path, capture_path, seconds=None):
    said = read_phrase(phrase_path)
    repeats = REPEATS if seconds is None else max(REPEATS, math.ceil(seconds * RATE / len(said)))
    samples = said * repeats
    with open(capture_path, "wb") as out:
        out.write(struct.pack("<%dh" % len(samples), *samples))


def main():
    if len(sys.argv) in (4, 5) and sys.argv[1] == "capture":
        capture(sys.argv[2], sys.argv[3], float(sys.argv[4]) if len(sys.argv) == 5 else None)
    elif len(sys.argv) in (4, 5) and sys.argv[1] == "compare":
        compare(sys.argv[2], sys.argv[3], float(sys.argv[4]) if len(sys.argv) == 5 else None)
    elif len(sys.argv) == 4 and sys.argv[1] == "absent":
        absent(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()

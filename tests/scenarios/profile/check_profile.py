# SPDX-License-Identifier: GPL-3.0-or-later
"""The profile the run left (the path given): Anna's, with the general volume the console set
(100), the environment volume of player_init.con (180), the key of the 70th command (26) and the
demo campaign enabled."""
import struct
import sys
import zlib

body = zlib.decompress(open(sys.argv[1], "rb").read())
at = 0


def u32():
    global at
    value, = struct.unpack_from("<I", body, at)
    at += 4
    return value


def text(unit=1):
    global at
    n = u32()
    value = body[at:at + n * unit]
    at += n * unit
    return value


def strings():
    n = u32()
    u32()
    return [text() for _ in range(n)]


assert u32() == 0x03004955, "not a profile"
assert text(2).decode("utf-16-le") == "Anna", "not Anna's profile"
text(), text(), strings(), text(), text(), strings()
enabled = strings()
strings()
options = body[at:at + 1740]
general, = struct.unpack_from("<i", options, 4)
environment, = struct.unpack_from("<i", options, 1448)
key, modifier = struct.unpack_from("<II", options, 176 + 8 * 70)
found = (general, environment, key, enabled)
if found != (100, 180, 26, [b"DemoCampaign"]):
    sys.exit(f"profile: general volume {general}, environment {environment}, key {key}, campaigns {enabled}; "
             "expected 100, 180, 26, [b'DemoCampaign']")

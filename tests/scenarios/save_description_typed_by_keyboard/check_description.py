# SPDX-License-Identifier: GPL-3.0-or-later
"""The save given holds the description given (the rest of the arguments): after the stream
header that names the checksum comes the content, a tag, then the description's length in UTF-16
units and the units."""
import struct
import sys
import zlib

raw = open(sys.argv[1], "rb").read()
header = zlib.decompressobj()
header.decompress(raw)
content = zlib.decompressobj().decompress(header.unused_data)
length, = struct.unpack_from("<I", content, 4)
description = content[8:8 + 2 * length].decode("utf-16-le", errors="replace")
expected = " ".join(sys.argv[2:])
if description != expected:
    sys.exit(f"{sys.argv[1]}: description {description!r}, expected {expected!r}")

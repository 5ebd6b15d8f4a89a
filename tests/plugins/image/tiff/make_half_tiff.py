#!/usr/bin/env python3
"""Writes a little-endian TIFF of 16-bit IEEE (half) samples, one strip, for
the TIFF tests: libtiff's tools have no half-float sample type.

usage: make_half_tiff.py OUT WIDTH HEIGHT SAMPLES VALUE ...  (rows top first)
"""
import struct
import sys

out, width, height, samples = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
values = [float(v) for v in sys.argv[5:]]
assert len(values) == width * height * samples
pixels = struct.pack("<%de" % len(values), *values)

entries = [  # tag, type (3 SHORT, 4 LONG), value
    (256, 4, width), (257, 4, height), (258, 3, 16), (259, 3, 1), (262, 3, 2 if samples >= 3 else 1),
    (273, 4, 0), (277, 3, samples), (278, 4, height), (279, 4, len(pixels)), (284, 3, 1), (339, 3, 3)]
ifd_offset = 8
data_offset = ifd_offset + 2 + 12 * len(entries) + 4
ifd = struct.pack("<H", len(entries))
for tag, kind, value in entries:
    value = data_offset if tag == 273 else value
    packed = struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value)
    ifd += struct.pack("<HHI", tag, kind, 1) + packed
ifd += struct.pack("<I", 0)
with open(out, "wb") as f:
    f.write(b"II" + struct.pack("<HI", 42, ifd_offset) + ifd + pixels)

#!/usr/bin/env python3
"""Writes an uncompressed little-endian TIFF of one strip, byte by byte.

usage: write_tiff.py OUT WIDTH HEIGHT SAMPLES BITS FORMAT PHOTOMETRIC SAMPLES_FILE
  FORMAT 1 unsigned, 3 IEEE float; PHOTOMETRIC 0 min-is-white, 1 min-is-black,
  2 RGB; SAMPLES_FILE holds the rows top first, each packed to whole bytes,
  samples in the machine's (little-endian) order.
"""
import struct
import sys

out, width, height, samples, bits, fmt, photometric, source = sys.argv[1:9]
width, height, samples, bits, fmt, photometric = map(int, (width, height, samples, bits, fmt, photometric))
pixels = open(source, "rb").read()
row_bytes = (width * samples * bits + 7) // 8
assert len(pixels) == row_bytes * height, "samples file of the wrong size"

SHORT, LONG = 3, 4
entries = [
    (256, LONG, [width]),
    (257, LONG, [height]),
    (258, SHORT, [bits] * samples),
    (259, SHORT, [1]),
    (262, SHORT, [photometric]),
    (273, LONG, [0]),  # strip offset, set below
    (277, SHORT, [samples]),
    (278, LONG, [height]),
    (279, LONG, [len(pixels)]),
    (284, SHORT, [1]),
    (339, SHORT, [fmt] * samples),
]
if samples in (2, 4):
    entries.append((338, SHORT, [2]))  # unassociated alpha
entries.sort()

directory_offset = 8
directory_size = 2 + 12 * len(entries) + 4
extra = bytearray()
extra_offset = directory_offset + directory_size
values = {}
for tag, kind, items in entries:
    size = (2 if kind == SHORT else 4) * len(items)
    if size > 4:
        values[tag] = extra_offset + len(extra)
        extra += struct.pack("<%d%s" % (len(items), "H" if kind == SHORT else "I"), *items)
pixel_offset = extra_offset + len(extra)

body = struct.pack("<2sHI", b"II", 42, directory_offset) + struct.pack("<H", len(entries))
for tag, kind, items in entries:
    if tag == 273:
        items = [pixel_offset]
    if tag in values:
        field = struct.pack("<I", values[tag])
    else:
        field = struct.pack("<%d%s" % (len(items), "H" if kind == SHORT else "I"), *items).ljust(4, b"\0")
    body += struct.pack("<HHI", tag, kind, len(items)) + field
body += struct.pack("<I", 0)
open(out, "wb").write(body + extra + pixels)

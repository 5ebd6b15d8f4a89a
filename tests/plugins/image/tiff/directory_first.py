#!/usr/bin/env python3
"""Rewrites a little-endian classic TIFF of one directory so that the
directory comes first, before the image data, as some writers place it: a
copy cut short then still has its directory and loses only pixel data.

usage: directory_first.py IN OUT
"""
import struct
import sys

SIZES = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8, 6: 1, 7: 1, 8: 2, 9: 4, 10: 8, 11: 4, 12: 8, 16: 8, 17: 8, 18: 8}
OFFSET_TAGS = (273, 324, 34665)  # values that point into the file

data = open(sys.argv[1], "rb").read()
assert data[:4] == b"II*\0"
ifd = struct.unpack("<I", data[4:8])[0]
count = struct.unpack("<H", data[ifd:ifd + 2])[0]
entries = [struct.unpack("<HHI4s", data[ifd + 2 + 12 * i:ifd + 14 + 12 * i]) for i in range(count)]
directory_size = 2 + 12 * count + 4
values = b""
placed = []
for tag, kind, n, field in entries:
    size = SIZES.get(kind, 1) * n
    if size > 4:
        placed.append((tag, kind, n, len(values)))
        values += data[struct.unpack("<I", field)[0]:][:size]
        values += b"\0" * (len(values) % 2)
    else:
        placed.append((tag, kind, n, field))
shift = directory_size + len(values)
first = 8 + directory_size  # where the out-of-line values start
out_values = bytearray(values)
out_entries = b""
for (tag, kind, n, field) in placed:
    if isinstance(field, int):  # out of line
        if tag in OFFSET_TAGS:
            fmt = "<%d%s" % (n, "H" if kind == 3 else "I")
            size = struct.calcsize(fmt)
            moved = [v + shift for v in struct.unpack(fmt, bytes(out_values[field:field + size]))]
            out_values[field:field + size] = struct.pack(fmt, *moved)
        field = struct.pack("<I", first + field)
    elif tag in OFFSET_TAGS:
        fmt = "<%d%s" % (n, "H" if kind == 3 else "I")
        size = struct.calcsize(fmt)
        field = struct.pack(fmt, *[v + shift for v in struct.unpack(fmt, field[:size])]).ljust(4, b"\0")
    out_entries += struct.pack("<HHI4s", tag, kind, n, field)
with open(sys.argv[2], "wb") as f:
    f.write(b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", count) + out_entries + b"\0\0\0\0")
    f.write(bytes(out_values) + data[8:])

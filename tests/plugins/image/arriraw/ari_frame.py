#!/usr/bin/env python3
"""Frames of the ARRI raw SDK stand-in's format (a 4096-byte header).

ari_frame.py OUT [--active W H] [--full W H] [--set OFFSET:FORMAT:VALUE ...]
             [--bytes OFFSET:HEX ...] [--length N]
FORMAT is a struct code (I, i, H, f, Q); VALUE is decimal, 0x-hex or a float.
--length cuts or pads the file to N bytes.
"""
import argparse
import struct

parser = argparse.ArgumentParser()
parser.add_argument("out")
parser.add_argument("--active", type=lambda v: int(v, 0), nargs=2, default=[64, 16])
parser.add_argument("--full", type=lambda v: int(v, 0), nargs=2)
parser.add_argument("--set", nargs="*", default=[])
parser.add_argument("--bytes", nargs="*", default=[])
parser.add_argument("--length", type=int)
a = parser.parse_args()

header = bytearray(4096)


def put(offset, fmt, value):
    struct.pack_into("<" + fmt, header, offset, value)


full = a.full or a.active
header[0:4] = b"ZARI"
put(4, "I", 4096)
put(12, "I", 3)  # header version
put(28, "I", 4)  # data type
put(32, "I", 1)  # data space
struct.pack_into("<4I", header, 36, 0, 0, *a.active)
struct.pack_into("<4I", header, 52, 0, 0, *full)
put(88, "I", 3)  # image-content version
put(116, "I", 800)  # exposure index
put(188, "I", 2)  # target colour space: wide gamut
put(192, "I", 100)  # sharpness
put(196, "f", 1.0)  # lens squeeze
for item in a.set:
    offset, fmt, value = item.split(":")
    put(int(offset), fmt, float(value) if fmt in "fd" else int(value, 0))
for item in a.bytes:
    offset, hexbytes = item.split(":")
    data = bytes.fromhex(hexbytes)
    header[int(offset) : int(offset) + len(data)] = data
data = bytes(header)
if a.length is not None:
    data = data[: a.length].ljust(a.length, b"\0")
open(a.out, "wb").write(data)

#!/usr/bin/env python3
"""Writes the small example typed-property file byte by byte, independently of
the library: one object "plane" of protocol "image" (version 1) holding the
component "geometry" with the int[2] property "size" = (640, 480).

usage: make_example.py OUT [--big-endian] [--gzip]
"""
import gzip
import struct
import sys


def example(order):
    def words(*values):
        return struct.pack(order + "%dI" % len(values), *values)

    strings = [b"", b"geometry", b"image", b"plane", b"size"]
    data = words(671, len(strings), 1, 4, 0)
    data += b"".join(s + b"\0" for s in strings)
    data += words(3, 2, 1, 1, 0)             # object: name, protocol, version, components, pad
    data += words(1, 1, 0, 0, 0)             # component: name, properties, flags, interpretation, level
    data += words(4, 1, 0, 2, 0, 0, 0, 0)    # property: name, size, type int, dims 2,0,0,0, interpretation
    data += struct.pack(order + "2i", 640, 480)
    assert len(data) == 127
    return data


def main():
    out = sys.argv[1]
    data = example(">" if "--big-endian" in sys.argv else "<")
    if "--gzip" in sys.argv:
        with gzip.open(out, "wb") as f:
            f.write(data)
    else:
        with open(out, "wb") as f:
            f.write(data)


main()

#!/usr/bin/env python3
"""Writes a binary PPM or PGM (8 or 16 bits) as a run-length coded SGI file.

usage: make_rle_sgi.py SOURCE.ppm TARGET.sgi

Big-endian, rows bottom first, channel after channel; runs of three or more
equal values become run packets, the rest literal packets of up to 127
values; equal rows are stored once and shared through the tables.
"""
import struct
import sys


def netpbm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    channels = 3 if fields[0] == b"P6" else 1
    width, height, most = int(fields[1]), int(fields[2]), int(fields[3])
    wide = most > 255
    raw = data[at + 1:]
    count = width * height * channels
    values = struct.unpack(">%dH" % count, raw[:2 * count]) if wide else raw[:count]
    return width, height, channels, wide, values


def encode(row, wide):
    out, i = [], 0
    packet = ">H" if wide else ">B"

    def put(v):
        out.append(struct.pack(packet, v))

    while i < len(row):
        run = 1
        while i + run < len(row) and run < 127 and row[i + run] == row[i]:
            run += 1
        if run >= 3:
            put(run)
            put(row[i])
            i += run
            continue
        start = i
        while i < len(row) and i - start < 127:
            if i + 2 < len(row) and row[i] == row[i + 1] == row[i + 2]:
                break
            i += 1
        put(0x80 | (i - start))
        for v in row[start:i]:
            put(v)
    put(0)
    return b"".join(out)


def main():
    width, height, channels, wide, values = netpbm(sys.argv[1])
    header = bytearray(512)
    struct.pack_into(">HBBHHHH", header, 0, 474, 1, 2 if wide else 1, 3, width, height, channels)
    rows, stored, data = [], {}, b""
    offset = 512 + 8 * channels * height
    for c in range(channels):
        for r in range(height):
            top = height - 1 - r
            row = [values[(top * width + x) * channels + c] for x in range(width)]
            coded = encode(row, wide)
            if coded not in stored:
                stored[coded] = offset + len(data)
                data += coded
            rows.append((stored[coded], len(coded)))
    tables = struct.pack(">%dI" % len(rows), *[s for s, _ in rows])
    tables += struct.pack(">%dI" % len(rows), *[n for _, n in rows])
    open(sys.argv[2], "wb").write(bytes(header) + tables + data)


main()

#!/usr/bin/env python3
"""Clips of the R3D SDK stand-in's format, and the pixels its decoder gives.

r3d_clip.py clip OUT --width W --height H [--frames N] [--fps F] [--hdr M]
            [--damaged K] [--meta KEY=VALUE ...] [--frame-meta "K=V,K=V" ...]
            [--truncate BYTES]
r3d_clip.py pixels OUT --width W --height H --divisor D --frame F --type TYPE
            [--tracks T0 T1 --bias B]
    writes the decoded rows without padding (planar: R, G, B planes).
"""
import argparse
import math
import struct


def items(pairs):
    out = b""
    for key, value in pairs:
        k, v = key.encode(), value.encode()
        out += struct.pack("<H", len(k)) + k + struct.pack("<H", len(v)) + v
    return out


def pairs(texts):
    return [tuple(t.split("=", 1)) for t in texts if t]


def clip(a):
    data = b"ZR3DCLIP" + struct.pack("<IIIfiI", a.width, a.height, a.frames, a.fps, a.hdr, a.damaged)
    data += struct.pack("<I", len(a.meta)) + items(pairs(a.meta))
    data += struct.pack("<I", len(a.frame_meta))
    for frame in a.frame_meta:
        p = pairs(frame.split(","))
        data += struct.pack("<I", len(p)) + items(p)
    if a.truncate is not None:
        data = data[: a.truncate]
    open(a.out, "wb").write(data)


def level(x, y, frame, track, channel):
    return (3 * x + 5 * y + 7 * frame + 11 * track + 13 * channel) % 256


def half(lv):
    f = struct.unpack("<f", struct.pack("<f", lv / 255.0))[0]
    return struct.pack("<e", f)


def encode(kind, rgb):
    r, g, b = rgb
    if kind in ("PixelType_16Bit_RGB_Interleaved", "PixelType_16Bit_RGB_Planar"):
        return struct.pack("<HHH", r * 257, g * 257, b * 257)
    if kind.startswith("PixelType_HalfFloat"):
        return half(r) + half(g) + half(b)
    if kind == "PixelType_12Bit_BGR_Interleaved":
        return struct.pack("<HHH", *[(v << 4) | (v >> 4) for v in (b, g, r)])
    if kind == "PixelType_8Bit_BGRA_Interleaved":
        return bytes([b, g, r, 255])
    if kind == "PixelType_8Bit_BGR_Interleaved":
        return bytes([b, g, r])
    if kind == "PixelType_10Bit_DPX_MethodB":
        ten = [(v << 2) | (v >> 6) for v in (r, g, b)]
        return struct.pack("<I", (ten[0] << 22) | (ten[1] << 12) | (ten[2] << 2))
    raise SystemExit("unknown pixel type " + kind)


def pixels(a):
    d = a.divisor
    w, h = a.width // d, a.height // d
    t0, t1 = a.tracks
    weight = min(max((a.bias + 1.0) / 2.0, 0.0), 1.0)
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            rgb = []
            for c in range(3):
                l0 = level(x * d, y * d, a.frame, t0, c)
                l1 = level(x * d, y * d, a.frame, t1, c)
                rgb.append(int(math.floor(l0 + (l1 - l0) * weight + 0.5)))
            row.append(encode(a.type, rgb))
        rows.append(row)
    if a.type == "PixelType_16Bit_RGB_Planar":
        data = b"".join(px[2 * c : 2 * c + 2] for c in range(3) for row in rows for px in row)
    else:
        data = b"".join(px for row in rows for px in row)
    open(a.out, "wb").write(data)


parser = argparse.ArgumentParser()
parser.add_argument("command", choices=["clip", "pixels"])
parser.add_argument("out")
parser.add_argument("--width", type=int, required=True)
parser.add_argument("--height", type=int, required=True)
parser.add_argument("--frames", type=int, default=3)
parser.add_argument("--fps", type=float, default=24.0)
parser.add_argument("--hdr", type=int, default=0)
parser.add_argument("--damaged", type=int, default=0xFFFFFFFF)
parser.add_argument("--meta", nargs="*", default=[])
parser.add_argument("--frame-meta", nargs="*", default=[])
parser.add_argument("--truncate", type=int)
parser.add_argument("--divisor", type=int, default=1)
parser.add_argument("--frame", type=int, default=0)
parser.add_argument("--type", default="PixelType_HalfFloat_RGB_ACES_Int")
parser.add_argument("--tracks", type=int, nargs=2, default=[0, 0])
parser.add_argument("--bias", type=float, default=-1.0)
args = parser.parse_args()
clip(args) if args.command == "clip" else pixels(args)

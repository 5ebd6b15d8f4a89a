#!/usr/bin/env python3
"""Writes a TGA file byte by byte, for the Targa tests: the 18-byte header,
the image ID, colour-map bytes, the pixel data given in hex as it is stored,
and, when asked, a TGA 2.0 extension area and footer.

usage: make_tga.py OUT key=value ...
header:  type cmaptype cmapfirst cmaplength cmapsize width height depth descriptor id
data:    pixels (hex) cmapdata (hex, default: zeros for the whole map)
footer:  footer=1, signature (text), extoffset (default: the area's offset, 0 without ext=1)
area:    ext=1, extsize, author comments month day year hour minute second job
         jobh jobm jobs software version letter key (a,b,c,d) gnum gden attr
cut:     keep only the first N bytes
"""
import struct
import sys

out = sys.argv[1]
args = dict(a.split("=", 1) for a in sys.argv[2:])


def num(key, default=0):
    return int(args.get(key, str(default)), 0)


def text(key, width):
    return args.get(key, "").encode("latin-1")[:width].ljust(width, b"\0")


idbytes = args.get("id", "").encode("latin-1")
cmapbytes = num("cmaplength") * ((num("cmapsize") + 7) // 8)
data = struct.pack("<BBBHHBHHHHBB", len(idbytes), num("cmaptype"), num("type", 2), num("cmapfirst"),
                   num("cmaplength"), num("cmapsize"), 0, 0, num("width", 1), num("height", 1),
                   num("depth", 24), num("descriptor"))
data += idbytes
data += bytes.fromhex(args["cmapdata"]) if "cmapdata" in args else b"\0" * cmapbytes
data += bytes.fromhex(args.get("pixels", ""))

extoffset = 0
if num("ext"):
    extoffset = len(data)
    key = [int(k) for k in args.get("key", "0,0,0,0").split(",")]
    area = struct.pack("<H", num("extsize", 495)) + text("author", 41) + text("comments", 324)
    area += struct.pack("<6H", num("month"), num("day"), num("year"), num("hour"), num("minute"), num("second"))
    area += text("job", 41) + struct.pack("<3H", num("jobh"), num("jobm"), num("jobs"))
    area += text("software", 41) + struct.pack("<HB", num("version"), ord(args.get("letter", "\0")))
    area += bytes(key) + struct.pack("<HH", 1, 1) + struct.pack("<HH", num("gnum"), num("gden"))
    area += struct.pack("<III", 0, 0, 0) + struct.pack("<b", num("attr"))
    assert len(area) == 495
    data += area
if num("footer"):
    signature = args.get("signature", "TRUEVISION-XFILE.").encode("latin-1") + b"\0"
    data += struct.pack("<II", num("extoffset", extoffset), 0) + signature[:18].ljust(18, b"\0")
if "cut" in args:
    data = data[:num("cut")]
with open(out, "wb") as f:
    f.write(data)

#!/usr/bin/env python3
"""Mistika movie files for the Mistika tests, made with struct byte by byte,
and the pixels a frame of them must read as.

usage: mistika_movie.py write OUT key=value ...
  order (little|big), magic, version, frames, alignment, word16, width, height,
  packing, rate (a float, or nan/inf), interlacing, tc and tape (texts; tcfill=C
  or tapefill=C fills the whole field with C after the text, leaving no zero
  byte), written (the frame indexes whose blocks hold pixels, comma-separated;
  default all; the others stay holes of a sparse file), cut (drop this many
  bytes from the end), header (write only the first N header bytes)
usage: mistika_movie.py expect OUT format=F width=W height=H index=I [order=...]
  The pixels of frame index I (0 for the first block after the header) as the
  reader lays them out for format F, samples in this machine's order: planes
  one after the other, the RGB10_A2 words as numbers.

Pixel word of frame index f, pixel p: red (p * 7 + f * 101) % 1024, green
(p * 13 + f * 37 + 300) % 1024, blue (p * 29 + f * 5 + 700) % 1024, in bits
31-22, 21-12 and 11-2; bits 1-0 hold p % 4. Red and blue take 0 and 1023 on
the first pixels so that both ends of the range are read.
"""
import array
import struct
import sys

HEADER = 304


def args_of(words):
    return dict(w.split("=", 1) for w in words)


def sample(p, f, channel):
    if p < 2:
        return (0, 1023)[p] if channel != 1 else (1023, 0)[p]
    return ((p * 7 + f * 101) % 1024, (p * 13 + f * 37 + 300) % 1024, (p * 29 + f * 5 + 700) % 1024)[channel]


def word(p, f):
    return sample(p, f, 0) << 22 | sample(p, f, 1) << 12 | sample(p, f, 2) << 2 | p % 4


def words(f, count):
    return array.array("I", (word(p, f) for p in range(count)))


def write(out, a):
    e = "<" if a.get("order", "little") == "little" else ">"
    num = lambda k, d: int(a.get(k, str(d)), 0)
    width, height = num("width", 4), num("height", 2)
    frames, alignment = num("frames", 3), num("alignment", 4096)
    head = struct.pack(e + "IIIIIIII", num("magic", 395726), num("version", 3), frames, alignment,
                       num("word16", 1), width, height, num("packing", 8001))
    head += struct.pack(e + "d", float(a.get("rate", "24")))
    head += struct.pack(e + "I", num("interlacing", 0))
    for key, size in (("tc", 128), ("tape", 132)):
        text = a.get(key, "").encode("latin-1")[:size]
        fill = a.get(key + "fill", "\0").encode("latin-1")
        head += text + fill * (size - len(text))
    assert len(head) == HEADER
    raw = 4 * width * height
    block = (raw + alignment - 1) // alignment * alignment if alignment else 0
    written = a.get("written")
    indexes = [int(i) for i in written.split(",") if i] if written is not None else range(frames)
    with open(out, "wb") as f:
        f.write(head[: num("header", HEADER)])
        if "header" in a:
            return
        for i in indexes:
            pixels = words(i, width * height)
            if e == ">":
                pixels.byteswap()
            f.seek(block * (i + 1))
            f.write(pixels.tobytes())
            # Padding that no frame may read as pixels.
            f.write(b"\xa5" * (block - raw))
        f.truncate(block * (frames + 1) - num("cut", 0))


def expect(out, a):
    fmt, width, height, f = a["format"], int(a["width"]), int(a["height"]), int(a["index"])
    n = width * height
    to8 = lambda v: 255 if v == 1023 else (v + 1) >> 2
    to16 = lambda v: int(v * 65535 / 1023)
    if fmt == "RGB10_A2":
        data = words(f, n)
    else:
        wide = "16" in fmt
        conv = to16 if wide else to8
        data = array.array("H" if wide else "B")
        if fmt.endswith("_PLANAR"):
            for c in range(3):
                data.extend(conv(sample(p, f, c)) for p in range(n))
        else:
            alpha = fmt.startswith("RGBA")
            for p in range(n):
                data.extend(conv(sample(p, f, c)) for c in range(3))
                if alpha:
                    data.append(65535 if wide else 255)
    with open(out, "wb") as o:
        o.write(data.tobytes())


command, out = sys.argv[1], sys.argv[2]
(write if command == "write" else expect)(out, args_of(sys.argv[3:]))

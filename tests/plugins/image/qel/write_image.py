"""Writes an image object the way fmt_qel reads them, with the qel module
only: 4 x 3 pixels of 8-bit R, G, B (value = index * 5 % 256), top-left first,
with a string and an int attribute and an uncrop window.

usage: write_image.py FILE
"""
import sys

import qel

WIDTH, HEIGHT = 4, 3
w = qel.Writer()
w.open(sys.argv[1], qel.Writer.BINARYQEL)
w.intern([b"raw", b"color", b"RGB", [b"R", b"G", b"B"], b"python"])
w.beginObject("image0", "image", 1)
w.beginComponent("geometry", "geometry")
w.property("size", qel.INT, 2)
w.property("dataWindowOrigin", qel.INT, 2)
w.property("dataWindowSize", qel.INT, 2)
w.property("pixelAspectRatio", qel.FLOAT, 1)
w.property("planes", qel.STRING, 1)
w.endComponent()
w.beginComponent("attributes", "attributes")
w.property("Software", qel.STRING, 1)
w.property("Take", qel.INT, 1)
w.endComponent()
w.beginComponent("RGB", "plane")
for name, kind, count in [("size", qel.INT, 2), ("orientation", qel.INT, 1), ("encoding", qel.STRING, 1),
                          ("codec", qel.STRING, 1), ("channels", qel.STRING, 3), ("role", qel.STRING, 1),
                          ("bitdepth", qel.INT, 1), ("scanlinePadding", qel.INT, 1),
                          ("extraScanlines", qel.INT, 1), ("pixelAspectRatio", qel.FLOAT, 1),
                          ("dataType", qel.INT, 1)]:
    w.property(name, kind, count)
w.property("pixels", qel.BYTE, WIDTH * HEIGHT, 3, "pixels")
w.endComponent()
w.endObject()
w.beginData()
for values in [(WIDTH, HEIGHT), (1, 2), (8, 6), 1.0, [b"RGB"], b"python", 7,
               (WIDTH, HEIGHT), 1, b"raw", b"raw", (b"R", b"G", b"B"), b"color", 1, 0, 0, 1.0, 1]:
    w.propertyData(values)
w.propertyData([[(3 * i + c) * 5 % 256 for c in range(3)] for i in range(WIDTH * HEIGHT)])
w.endData()
w.close()

"""Checks, with the qel module, the file fmt_qel wrote for its Python test:
two 16-bit image objects, image0 and image1, of protocol "image".

usage: inspect_image.py FILE   (exit status 0 when everything holds)
"""
import sys

import qel


class ImageInspector(qel.Reader):
    def __init__(self):
        self.objects = []
        self.planes = {}
        qel.Reader.__init__(self)

    def object(self, name, protocol, version, info):
        self.objects.append((name, protocol, version))
        return True

    def property(self, name, interpretation, info):
        if info.component.interpretation == b"plane":
            key = (info.component.object.name, info.component.name, name)
            self.planes[key] = [info.type, info.size]
        return True

    def dataRead(self, name, data, info):
        if info.component.interpretation == b"plane" and name != "pixels":
            self.planes[(info.component.object.name, info.component.name, name)].append(data)


reader = ImageInspector()
reader.open(sys.argv[1].encode())
assert reader.objects == [("image0", "image", 1), ("image1", "image", 1)], reader.objects
for image in (b"image0", b"image1"):
    assert reader.planes[(image, b"RGBA", "bitdepth")][2] == (2,), reader.planes
    pixel_type, count = reader.planes[(image, b"RGBA", "pixels")][:2]
    assert pixel_type == qel.SHORT, pixel_type
    assert count == 4 * 3 * 2, count
    assert reader.planes[(image, b"RGBA", "channels")][2] == (b"R", b"G", b"B", b"A")
print("INFO: two 16-bit RGBA images")

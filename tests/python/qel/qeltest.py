"""What the qel module's tests share: a reader that records every callback,
the worked example file built byte by byte with struct, and temporary files."""
import os
import struct
import tempfile
import unittest

import qel


class RecordingReader(qel.Reader):
    """Records each callback with its arguments; reads everything unless told."""

    def __init__(self, mode=0, skip_objects=()):
        self.calls = []
        self.skip_objects = skip_objects
        qel.Reader.__init__(self, mode)

    def object(self, name, protocol, version, info):
        self.calls.append(("object", name, protocol, version, info))
        return None if name in self.skip_objects else 1

    def component(self, name, interpretation, info):
        self.calls.append(("component", name, interpretation, info))
        return True

    def property(self, name, interpretation, info):
        self.calls.append(("property", name, interpretation, info))
        return True

    def dataRead(self, name, data, info):
        self.calls.append(("dataRead", name, data, info))

    def data(self):
        """{property name: values} of every dataRead."""
        return {c[1]: c[2] for c in self.calls if c[0] == "dataRead"}


def words(order, *values):
    return struct.pack(order + "%dI" % len(values), *values)


def example(order="<"):
    """The 127-byte example: object "plane" of protocol "image" with the
    component "geometry" holding the int[2] property "size" = (640, 480)."""
    strings = [b"", b"geometry", b"image", b"plane", b"size"]
    data = words(order, 671, len(strings), 1, 4, 0)
    data += b"".join(s + b"\0" for s in strings)
    data += words(order, 3, 2, 1, 1, 0)
    data += words(order, 1, 1, 0, 0, 0)
    data += words(order, 4, 1, 0, 2, 0, 0, 0, 0)
    data += struct.pack(order + "2i", 640, 480)
    return data


def one_property_file(type_code, values_bytes, size=1, width=1):
    """A file with one object "o" ("p" protocol), component "c" and property
    "v" of the given type, holding the given bytes."""
    strings = [b"", b"c", b"o", b"p", b"v"]
    data = words("<", 671, len(strings), 1, 4, 0)
    data += b"".join(s + b"\0" for s in strings)
    data += words("<", 2, 3, 1, 1, 0)
    data += words("<", 1, 1, 0, 0, 0)
    data += words("<", 4, size, type_code, width, 0, 0, 0, 0)
    return data + values_bytes


class TempFiles(unittest.TestCase):
    """A test case with a fresh folder; path(name) is a file in it, as bytes."""

    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self._dir.cleanup()

    def path(self, name):
        return os.path.join(self._dir.name, name).encode()

    def save(self, name, data):
        path = self.path(name)
        with open(path, "wb") as f:
            f.write(data)
        return path

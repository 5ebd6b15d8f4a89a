"""Files written by qel.Writer in each of its three forms read back through a
derived qel.Reader with the declared hierarchy and values."""
import sys
import unittest

import qel
from qeltest import RecordingReader, TempFiles


class mat4:
    def __init__(self, rows):
        self.mlist = rows


EXPECTED = {
    "points": ((1.0, 2.0, 3.0), (4.0, 5.0, 6.0)),
    "ids": (7, -8, 9),
    "names": (b"a", b"b c"),
    "weights": (0.25,),
    "flags": (1, 65535),
    "mask": (0, 128, 255),
    "m": (tuple(float(i) for i in range(16)),),
}


def write_model(path, file_type):
    w = qel.Writer()
    w.open(path, file_type)
    w.intern([b"a", b"b c"])
    w.beginObject("scene", "model", 2)
    w.beginComponent("mesh", "geometry", qel.MATRIX)
    w.property("points", qel.FLOAT, 2, 3)
    w.property("ids", qel.INT, 3)
    w.property("names", qel.STRING, 2)
    w.property("weights", qel.DOUBLE, 1)
    w.property("flags", qel.SHORT, 2)
    w.property("mask", qel.BYTE, 3, 1, "bits")
    w.endComponent()
    w.endObject()
    w.beginObject("camera", "model", 1)
    w.beginComponent("xform")
    w.property("m", qel.FLOAT, 1, 16)
    w.endComponent()
    w.endObject()
    w.beginData()
    w.propertyData([[1, 2, 3], (4.0, 5, 6)])
    w.propertyData((7, -8, 9))
    w.propertyData([b"a", b"b c"])
    w.propertyData(0.25)
    w.propertyData([1, 65535])
    w.propertyData([0, 128, 255])
    w.propertyData(mat4([[0, 1, 2, 3], [4, 5, 6, 7], [8, 9, 10, 11], [12, 13, 14, 15]]))
    w.endData()
    w.close()


class RoundTrip(TempFiles):
    def test_every_form_reads_back_the_hierarchy_and_the_values(self):
        for file_type in (qel.Writer.BINARYQEL, qel.Writer.COMPRESSEDQEL, qel.Writer.TEXTQEL):
            with self.subTest(file_type=file_type):
                path = self.path("model%d.qel" % file_type)
                write_model(path.decode(), file_type)
                reader = RecordingReader()
                self.assertIsNone(reader.open(path))
                self.assertEqual(reader.data(), EXPECTED)
                self.assertEqual([c[1] for c in reader.calls if c[0] == "component"], ["mesh", "xform"])
                objects = [c for c in reader.calls if c[0] == "object"]
                self.assertEqual([(c[1], c[2], c[3]) for c in objects], [("scene", "model", 2), ("camera", "model", 1)])
                self.assertEqual([c[4].name for c in objects], [b"scene", b"camera"])
                self.assertEqual(objects[0][4].protocolName, b"model")
                mesh = next(c for c in reader.calls if c[0] == "component" and c[1] == "mesh")
                # The text form keeps no component interpretation.
                interpretation = "" if file_type == qel.Writer.TEXTQEL else "geometry"
                self.assertEqual(mesh[2], interpretation)
                self.assertEqual(mesh[3].interpretation, interpretation.encode())
                self.assertEqual(mesh[3].object.name, b"scene")
                points = next(c for c in reader.calls if c[0] == "dataRead" and c[1] == "points")[3]
                self.assertEqual((points.name, points.size, points.type, points.width), (b"points", 2, qel.FLOAT, 3))
                self.assertEqual(points.dimensions, (3, 0, 0, 0))
                self.assertEqual(points.component.name, b"mesh")
                self.assertEqual(points.component.object.name, b"scene")
                mask = next(c for c in reader.calls if c[0] == "property" and c[1] == "mask")
                self.assertEqual((mask[2], mask[3].interpretation), ("bits", b"bits"))
                for call in reader.calls:
                    self.assertIsInstance(call[1], str)

    def test_a_skipped_object_has_no_further_callbacks(self):
        path = self.path("skip.qel")
        write_model(path, qel.Writer.BINARYQEL)
        reader = RecordingReader(skip_objects=("scene",))
        reader.open(path)
        self.assertEqual(reader.data(), {"m": EXPECTED["m"]})
        self.assertEqual([c[1] for c in reader.calls if c[0] == "component"], ["xform"])

    def test_data_and_infos_are_not_leaked_or_stolen(self):
        path = self.path("refs.qel")
        write_model(path, qel.Writer.BINARYQEL)
        reader = RecordingReader()
        reader.open(path)
        for call in reader.calls:
            # The list's tuple and getrefcount's argument, nothing else.
            self.assertEqual(sys.getrefcount(call[-1]), 2, call[:2])
        value = 12345.678
        before = sys.getrefcount(value)
        w = qel.Writer()
        w.open(self.path("one.qel"), qel.Writer.BINARYQEL)
        w.beginObject("o", "p", 1)
        w.beginComponent("c")
        w.property("v", qel.DOUBLE, 1)
        w.endComponent()
        w.endObject()
        w.beginData()
        w.propertyData(value)
        w.endData()
        w.close()
        self.assertEqual(sys.getrefcount(value), before)


if __name__ == "__main__":
    unittest.main()

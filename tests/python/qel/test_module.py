"""The module object: its constants, its documentation and its types."""
import unittest

import qel


class Module(unittest.TestCase):
    def test_constants(self):
        self.assertEqual((qel.TRANSPOSED, qel.MATRIX), (1, 2))
        self.assertEqual([qel.INT, qel.FLOAT, qel.DOUBLE, qel.HALF, qel.STRING, qel.BOOLEAN, qel.SHORT, qel.BYTE],
                         list(range(8)))
        self.assertEqual(qel.QEL_VERSION, 4)
        self.assertEqual([qel.Reader.NONE, qel.Reader.HEADERONLY, qel.Reader.RANDOMACCESS, qel.Reader.BINARYONLY,
                          qel.Reader.TEXTONLY], [0, 1, 2, 4, 8])
        self.assertEqual([qel.Writer.BINARYQEL, qel.Writer.COMPRESSEDQEL, qel.Writer.TEXTQEL], [0, 1, 2])
        self.assertTrue(issubclass(qel.Error, Exception))

    def test_documentation(self):
        lines = qel.__doc__.split(b"\n")
        self.assertEqual(lines[0], b"qel I/O module  v3.01")
        self.assertRegex(lines[-1], rb"^Compiled on \w{3} [ \d]\d \d{4} at \d\d:\d\d:\d\d$")
        self.assertEqual(qel.Reader.open.__doc__, "open( string filename )")
        self.assertEqual(qel.Writer.propertyData.__doc__, "propertyData( tuple data )")

    def test_info_objects_start_empty_and_copy_their_type_when_called(self):
        for kind, short, links in ((qel.ObjectInfo, "ObjectInfo", ()), (qel.ComponentInfo, "ComponentInfo", ("object",)),
                                   (qel.PropertyInfo, "PropertyInfo", ("component",))):
            with self.subTest(kind=short):
                info = kind()
                self.assertEqual(info.name, b"")
                self.assertEqual(repr(info), "<%s: ''>" % short)
                for link in links:
                    self.assertIsNone(getattr(info, link))
                info.name = b"named"
                self.assertEqual(repr(info), "<%s: 'named'>" % short)
                info.name = 3
                self.assertEqual(repr(info), "<INVALID %s object>" % short)
                fresh = info()
                self.assertIs(type(fresh), kind)
                self.assertEqual(fresh.name, b"")
                with self.assertRaises(TypeError):
                    type("Derived", (kind,), {})
        self.assertEqual(qel.PropertyInfo().pad, 0)
        cycle = qel.ComponentInfo()
        cycle.object = cycle

    def test_readers_and_writers_are_subclassable_types(self):
        self.assertEqual(qel.Reader.__name__, "PyQelReaderEngine")
        self.assertEqual(qel.Writer.__name__, "PyQelWriterEngine")
        self.assertIn("Derive a class from qel.Reader", qel.Reader.__doc__)
        self.assertIn("state machine", qel.Writer.__doc__)
        type("MyReader", (qel.Reader,), {})
        type("MyWriter", (qel.Writer,), {})


if __name__ == "__main__":
    unittest.main()

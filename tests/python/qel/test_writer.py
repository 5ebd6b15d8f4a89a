"""qel.Writer: its state machine's errors, the shapes propertyData flattens,
and the conversions that cannot take the writer from under it."""
import re
import sys
import unittest

import qel
from qeltest import RecordingReader, TempFiles


class vec3:
    def __init__(self, x, y, z):
        self.x, self.y, self.z = x, y, z


class vec4(vec3):
    def __init__(self, x, y, z, w):
        vec3.__init__(self, x, y, z)
        self.w = w


class quat(vec4):
    pass


class mat3:
    def __init__(self, rows):
        self.mlist = rows


class Writing(TempFiles):
    def writer(self, *properties):
        """An open writer with one object and component holding `properties`
        (name, type, elements, parts), at the start of its data."""
        w = qel.Writer()
        w.open(self.path("w.qel"), qel.Writer.BINARYQEL)
        w.intern([b"x", b"y"])
        w.beginObject("o", "p", 1)
        w.beginComponent("c")
        for p in properties:
            w.property(*p)
        w.endComponent()
        w.endObject()
        w.beginData()
        return w

    def read_back(self, w):
        w.endData()
        w.close()
        reader = RecordingReader()
        reader.open(self.path("w.qel"))
        return reader.data()


class StateMachine(Writing):
    def test_each_misuse_raises_its_error(self):
        def fresh():
            w = qel.Writer()
            w.open(self.path("s.qel"), qel.Writer.BINARYQEL)
            return w

        def in_object():
            w = fresh()
            w.beginObject("o", "p", 1)
            return w

        def in_component():
            w = in_object()
            w.beginComponent("c")
            return w

        def in_data():
            w = in_component()
            w.property("v", qel.INT, 1)
            w.endComponent()
            w.endObject()
            w.beginData()
            return w

        cases = [
            (qel.Writer, lambda w: w.close(), "no file is open."),
            (qel.Writer, lambda w: w.beginObject("o", "p", 1), "no file is open."),
            (qel.Writer, lambda w: w.propertyData(1), "no file is open."),
            (in_object, lambda w: w.beginObject("o", "p", 1), "Can't nest object declarations"),
            (in_data, lambda w: w.beginObject("o2", "p", 1), "Once beginData is called, no new objects can be declared"),
            (fresh, lambda w: w.endObject(), "endObject called before beginObject"),
            (fresh, lambda w: w.beginComponent("c"), "Components can only exist inside object blocks"),
            (in_component, lambda w: w.beginComponent("d"), "Can't nest component declarations"),
            (in_object, lambda w: w.endComponent(), "endComponent called before beginComponent"),
            (in_object, lambda w: w.property("v", qel.INT, 1), "Properties can only exist inside object/component blocks"),
            (in_component, lambda w: w.lookup(b"x"), "lookup() cannot be used until beginData() is called"),
            (in_component, lambda w: w.beginData(), "There are no properties to write"),
            (fresh, lambda w: w.endData(), "endData called before beginData"),
            (in_component, lambda w: w.propertyData(1), "propertyData called before beginData"),
            (in_data, lambda w: (w.propertyData(1), w.propertyData(2)), "Undeclared data."),
            (fresh, lambda w: w.intern(3), "intern requires a string or a sequence of strings"),
            (fresh, lambda w: w.intern("text"), "intern requires a string or a sequence of strings"),
            (fresh, lambda w: w.intern([b"a", 3]), "Non-string or sequence in sequence"),
            (fresh, lambda w: w.intern([[b"a", [b"b"]]]), "Non-string in sub-sequence"),
            (fresh, lambda w: w.intern(b"a\0b"), "an interned string must not contain a NUL byte"),
            (qel.Writer, lambda w: w.open(self.path("no/such/dir.qel")), "Unable to open specified file: "),
        ]
        for make, action, message in cases:
            with self.subTest(message=message):
                w = make()
                with self.assertRaisesRegex(qel.Error, "^" + re.escape(message)):
                    action(w)

    def test_library_refusals_become_qel_errors(self):
        w = qel.Writer()
        w.open(self.path("s.qel"), qel.Writer.BINARYQEL)
        w.beginObject("o", "p", 1)
        with self.assertRaisesRegex(qel.Error, "illegal character '.' in component name"):
            w.beginComponent("a.b")
        w.beginComponent("c")
        with self.assertRaisesRegex(qel.Error, "unknown data type"):
            w.property("v", 42, 1)

    def test_lookup_gives_ids_and_refuses_what_is_not_bytes(self):
        w = self.writer(("v", qel.STRING, 1))
        self.assertNotEqual(w.lookup(b"x"), 0xFFFFFFFF)
        self.assertEqual(w.lookup(b"never interned"), 0xFFFFFFFF)
        with self.assertRaises(TypeError):
            w.lookup("x")

    def test_a_second_open_finishes_the_first_file(self):
        w = self.writer(("v", qel.INT, 1))
        w.propertyData(5)
        w.endData()
        w.open(self.path("second.qel"), qel.Writer.BINARYQEL)
        reader = RecordingReader()
        reader.open(self.path("w.qel"))
        self.assertEqual(reader.data(), {"v": (5,)})

    def test_file_names_may_be_str_or_bytes_but_not_hold_nul(self):
        w = qel.Writer()
        w.open(self.path("a.qel").decode())
        w.open(self.path("b.qel"))
        with self.assertRaisesRegex(qel.Error, "^filename must not contain a NUL byte$"):
            w.open(self.path("c.qel") + b"\0d")
        with self.assertRaises(TypeError):
            w.open(3)


class PropertyData(Writing):
    def test_shapes_flatten_in_order(self):
        w = self.writer(("f", qel.FLOAT, 1), ("i", qel.INT, 2, 2), ("v", qel.DOUBLE, 1, 3), ("q", qel.FLOAT, 1, 4),
                        ("m", qel.FLOAT, 1, 9), ("s", qel.STRING, 2), ("b", qel.BYTE, 1), ("h", qel.SHORT, 3))
        w.propertyData(3.5)
        w.propertyData([[1, 2], [3, 4]])
        w.propertyData(vec3(1, 2.5, 3))
        w.propertyData(quat(1, 2, 3, 4))
        w.propertyData(mat3([[1, 2, 3], vec3(4, 5, 6), (7, 8, 9)]))
        w.propertyData((b"y", b"x"))
        w.propertyData(255)
        w.propertyData([[[1]], [[2], 3]])
        data = self.read_back(w)
        self.assertEqual(data["f"], (3.5,))
        self.assertEqual(data["i"], ((1, 2), (3, 4)))
        self.assertEqual(data["v"], ((1.0, 2.5, 3.0),))
        self.assertEqual(data["q"], ((4.0, 1.0, 2.0, 3.0),))
        self.assertEqual(data["m"], (tuple(float(i) for i in range(1, 10)),))
        self.assertEqual(data["s"], (b"y", b"x"))
        self.assertEqual(data["b"], (255,))
        self.assertEqual(data["h"], (1, 2, 3))

    def test_counts_and_types_that_do_not_fit(self):
        cases = [
            ((qel.INT, 2), (1, 2, 3), "^Property 'v' was declared as having 2 x 1 values, but 3 values were given"),
            ((qel.INT, 2), (1, 2, 3, 4, 5), "but 3 values were given for writing$"),
            ((qel.INT, 2), (1,), "but 1 values were given"),
            ((qel.STRING, 1), "x", "^Can't handle 'str' class data directly.  Convert it to a tuple or list first.$"),
            ((qel.STRING, 1), (b"unknown",), "^'unknown' needs to be \"interned\" before it can be used as data in property #0$"),
            ((qel.INT, 1), (1.5,), "^Expected data of type 'int', but got 'float'$"),
            ((qel.FLOAT, 1), (b"1",), "^Expected data of type 'float', but got 'bytes'$"),
            ((qel.STRING, 1), (3,), "^Expected data of type 'string', but got 'int'$"),
            ((qel.DOUBLE, 1), ({},), "^Can't handle 'dict' class data directly"),
            ((qel.HALF, 1), (1.0,), "^Undefined property type: 3  in property 'v'$"),
        ]
        for (kind, count), data, message in cases:
            with self.subTest(message=message):
                w = self.writer(("v", kind, count))
                with self.assertRaisesRegex(qel.Error, message):
                    w.propertyData(data)

    def test_values_that_do_not_fit_the_type_are_refused(self):
        for kind, value in ((qel.BYTE, 256), (qel.BYTE, -129), (qel.SHORT, 65536), (qel.INT, 1 << 32)):
            with self.subTest(kind=kind, value=value):
                w = self.writer(("v", kind, 1))
                with self.assertRaises(OverflowError):
                    w.propertyData(value)

    def test_deep_nesting_raises_instead_of_crashing(self):
        deep = [1]
        for _ in range(100000):
            deep = [deep]
        w = self.writer(("v", qel.INT, 1))
        with self.assertRaises(RecursionError):
            w.propertyData(deep)

    def test_conversions_cannot_open_or_close_the_writer(self):
        for action in ("open", "close", "propertyData"):
            for shape in ("vec3", "mat3"):
                with self.subTest(action=action, shape=shape):
                    w = self.writer(("v", qel.FLOAT, 3), ("u", qel.FLOAT, 1))
                    path = self.path("other.qel")

                    def sneak():
                        if action == "open":
                            w.open(path)
                        elif action == "close":
                            w.close()
                        else:
                            w.propertyData(1.0)
                        return 1.0

                    class vec3:
                        y = z = 2.0
                        x = property(lambda self: sneak())

                    class mat3:
                        mlist = property(lambda self: [sneak(), 2, 3])

                    with self.assertRaisesRegex(qel.Error, "cannot be opened or closed now"):
                        w.propertyData(vec3() if shape == "vec3" else mat3())
                    w.propertyData((1, 2, 3))
                    w.propertyData(4.0)
                    self.assertEqual(self.read_back(w), {"v": (1.0, 2.0, 3.0), "u": (4.0,)})

    def test_references_are_neither_stolen_nor_leaked(self):
        values = [1.5, 7, b"x", [1.0], (2.0,)]
        kinds = [qel.FLOAT, qel.INT, qel.STRING, qel.FLOAT, qel.FLOAT]
        w = self.writer(*[("v%d" % i, kind, 1) for i, kind in enumerate(kinds)])
        before = [sys.getrefcount(v) for v in values]
        for i in range(len(values)):
            w.propertyData(values[i])
        self.assertEqual([sys.getrefcount(v) for v in values], before)


if __name__ == "__main__":
    unittest.main()

"""qel.Reader: the query methods, random access, failing callbacks, files it
cannot read, and the misuse it refuses."""
import gzip
import os
import random
import struct
import subprocess
import sys
import unittest

import qel
from qeltest import RecordingReader, TempFiles, example, one_property_file, words


class WorkedExample(TempFiles):
    def test_the_127_byte_example_in_both_byte_orders(self):
        for order in "<>":
            with self.subTest(order=order):
                data = example(order)
                self.assertEqual(len(data), 127)
                reader = RecordingReader()
                reader.open(self.save("example.qel", data))
                self.assertEqual(reader.data(), {"size": ((640, 480),)})
                self.assertEqual(reader.isSwapped(), order == ">")
                self.assertEqual(reader.stringTable(), (b"", b"geometry", b"image", b"plane", b"size"))
                self.assertEqual(reader.stringFromId(3), b"plane")
                self.assertEqual(reader.why(), b"")
                self.assertEqual([c[:4] for c in reader.calls if c[0] == "object"],
                                 [("object", "plane", "image", 1)])
                reader.close()
                with self.assertRaisesRegex(qel.Error, r"^no file is open\.$"):
                    reader.stringTable()

    def test_random_access_needs_exactly_that_mode(self):
        path = self.save("example.qel", example())
        for mode in (0, 1, 2 | 4):
            with self.subTest(mode=mode):
                reader = RecordingReader(mode)
                reader.open(path)
                for query in (reader.objects, reader.components, reader.properties):
                    with self.assertRaisesRegex(qel.Error, r"^file was not opened for random access\.$"):
                        query()
        reader = RecordingReader(qel.Reader.RANDOMACCESS)
        reader.open(path)
        self.assertEqual(reader.calls, [])
        objects = reader.objects()
        self.assertEqual([(o.name, o.protocolName, o.numComponents) for o in objects], [(b"plane", b"image", 1)])
        self.assertEqual([c.name for c in reader.components()], [b"geometry"])
        self.assertEqual([(p.name, p.size, p.dimensions) for p in reader.properties()], [(b"size", 1, (2, 0, 0, 0))])
        self.assertTrue(reader.accessObject(objects[0]))
        self.assertEqual(reader.data(), {"size": ((640, 480),)})

    def test_access_object_takes_only_an_info_of_the_current_file(self):
        path = self.save("example.qel", example())
        reader = RecordingReader(qel.Reader.RANDOMACCESS)
        reader.open(path)
        kept = reader.objects()[0]
        other = RecordingReader(qel.Reader.RANDOMACCESS)
        other.open(path)
        reader.open(path)
        for info in (kept, other.objects()[0], qel.ObjectInfo(), reader.components()[0], "plane"):
            with self.subTest(info=info):
                with self.assertRaisesRegex(qel.Error, "^accessObject requires an ObjectInfo instance$"):
                    reader.accessObject(info)
        self.assertTrue(reader.accessObject(reader.objects()[0]))


class FailingCallbacks(TempFiles):
    def test_a_raising_callback_is_raised_by_open_and_the_reader_is_closed(self):
        class Raising(RecordingReader):
            def property(self, name, interpretation, info):
                raise KeyError("no " + name)

        reader = Raising()
        with self.assertRaisesRegex(KeyError, "no size"):
            reader.open(self.save("example.qel", example()))
        with self.assertRaisesRegex(qel.Error, r"^no file is open\.$"):
            reader.why()

    def test_fail_from_a_callback_ends_the_parse_with_its_reason(self):
        class Refusing(RecordingReader):
            def component(self, name, interpretation, info):
                self.fail(b"not this one")
                return True

        path = self.save("example.qel", example())
        with self.assertRaisesRegex(qel.Error, "^Unable to open .*example.qel: not this one$"):
            Refusing().open(path)

    def test_the_reader_cannot_be_opened_closed_or_reset_from_its_callbacks(self):
        path = self.save("example.qel", example())
        for action in ("open", "close", "init"):
            class Reentrant(RecordingReader):
                behave = False

                def object(self, name, protocol, version, info):
                    if self.behave:
                        return True
                    if action == "open":
                        self.open(path)
                    elif action == "close":
                        self.close()
                    else:
                        qel.Reader.__init__(self)
                    return True

            with self.subTest(action=action):
                reader = Reentrant()
                with self.assertRaisesRegex(qel.Error, "cannot open, close or reinitialise it"):
                    reader.open(path)
                reader.behave = True
                reader.open(self.save("again.qel", example()))
                self.assertEqual(reader.data(), {"size": ((640, 480),)})

    def test_a_half_property_is_refused(self):
        path = self.save("half.qel", one_property_file(qel.HALF, struct.pack("<e", 0.5)))
        with self.assertRaisesRegex(qel.Error, "^Unsupported data type: half$"):
            RecordingReader().open(path)
        path = self.save("bool.qel", one_property_file(qel.BOOLEAN, b"\x01"))
        with self.assertRaisesRegex(qel.Error, "^Unsupported data type: bool$"):
            RecordingReader().open(path)


class UnreadableFiles(TempFiles):
    def test_truncated_and_huge_count_files_raise_and_the_interpreter_lives_on(self):
        data = example()
        cases = [("truncated at %d" % n, data[:n]) for n in (0, 4, 20, 40, 60, 80, 100, 126)]
        cases += [("strings", words("<", 671, 0xFFFFFFFF, 1, 4, 0) + data[20:]),
                  ("objects", data[:8] + words("<", 0x40000000) + data[12:]),
                  ("properties", data[:71] + words("<", 0x7FFFFFFF) + data[75:]),
                  ("elements", data[:91] + words("<", 0xFFFFFFFF) + data[95:])]
        for name, contents in cases:
            with self.subTest(name=name):
                with self.assertRaisesRegex(qel.Error, "^Unable to open .*: "):
                    RecordingReader().open(self.save("damaged.qel", contents))
        self.assertEqual(sum(range(10)), 45)

    def test_a_compressed_file_is_read_in_memory_that_follows_its_data(self):
        # A compressed file may claim 1032 times its size: this one holds 1 MiB
        # of bytes that do not compress and claims 1 GiB.
        held = random.Random(57).randbytes(1 << 20)
        path = self.path("claim.qel")
        with gzip.open(path, "wb") as f:
            f.write(one_property_file(qel.BYTE, held, size=1 << 30))
        # In a process of its own, whose peak resident memory says what the
        # read took.
        script = ("import qel, resource, sys\n"
                  "from qeltest import RecordingReader\n"
                  "before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss\n"
                  "try:\n"
                  "    RecordingReader().open(sys.argv[1].encode())\n"
                  "except qel.Error as e:\n"
                  "    print(e)\n"
                  "print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before)\n")
        run = subprocess.run([sys.executable, "-c", script, os.fsdecode(path)], capture_output=True, text=True,
                             cwd=os.path.dirname(os.path.abspath(__file__)))
        message, grown_kib = run.stdout.splitlines()
        self.assertRegex(message, "^Unable to open .*claim.qel: gzread fail$")
        self.assertLess(int(grown_kib), 128 << 10)

        # The same bytes, as many as claimed, are read whole.
        with gzip.open(path, "wb") as f:
            f.write(one_property_file(qel.BYTE, held, size=len(held)))
        reader = RecordingReader()
        reader.open(path)
        self.assertEqual(bytes(reader.data()["v"]), held)

    def test_a_missing_file(self):
        with self.assertRaisesRegex(qel.Error, "^Unable to open .*missing.qel: File does not exist$"):
            RecordingReader().open(self.path("missing.qel"))


class Misuse(TempFiles):
    def test_open_takes_bytes_without_nul(self):
        reader = RecordingReader()
        with self.assertRaisesRegex(qel.Error, "^TypeError: filename must be bytes$"):
            reader.open(self.path("x.qel").decode())
        with self.assertRaisesRegex(qel.Error, "^filename must not contain a NUL byte$"):
            reader.open(self.save("x.qel", example()) + b"\0.txt")

    def test_open_before_the_base_initialiser(self):
        class Forgetful(qel.Reader):
            def __init__(self):
                pass

        with self.assertRaisesRegex(qel.Error, r"^The open\(\) method was called before the constructor\.  If your\n"
                                               r"           derived Reader class has an __init__ method"):
            Forgetful().open(b"x.qel")
        with self.assertRaisesRegex(qel.Error, "^Fatal internal error: no Qel::Reader instance!$"):
            Forgetful().why()

    def test_arguments_of_the_wrong_type_raise_type_error(self):
        reader = RecordingReader()
        reader.open(self.save("example.qel", example()))
        for call in (lambda: reader.fail("why"), lambda: reader.stringFromId("1"),
                     lambda: reader.stringFromId(1.0), lambda: reader.fail(None)):
            with self.assertRaises(TypeError):
                call()
        with self.assertRaises(OverflowError):
            reader.stringFromId(-1)


if __name__ == "__main__":
    unittest.main()

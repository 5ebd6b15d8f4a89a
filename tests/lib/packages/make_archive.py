#!/usr/bin/env python3
"""Writes a zip archive from a manifest, for the package manager's tests.

usage: make_archive.py OUT MANIFEST

Each manifest line is: NAME_HEX DATA_HEX [OPTION...], the member's name and
data in hexadecimal, "-" for none. A name that is not UTF-8 is written as its
bytes, without the UTF-8 flag. Options:
  stored     kept uncompressed (deflated otherwise)
  badcrc     its CRC (in both headers) does not match its data
  oversize   both headers declare 100 bytes more than its data
  overlap    the central directory points it at the previous member's data
"""
import struct
import sys
import zipfile


def unhex(text):
    return b"" if text == "-" else bytes.fromhex(text)


def central_entries(data):
    """Offsets of the central directory entries, in order."""
    end = data.rindex(b"PK\x05\x06")
    count, size, start = struct.unpack_from("<HII", data, end + 10)
    offsets = []
    at = start
    for _ in range(count):
        offsets.append(at)
        name_length, extra_length, comment_length = struct.unpack_from("<HHH", data, at + 28)
        at += 46 + name_length + extra_length + comment_length
    return offsets


def edit(out, edits):
    data = bytearray(open(out, "rb").read())
    entries = central_entries(bytes(data))
    for index, (options, raw_name) in enumerate(edits):
        central = entries[index]
        local = struct.unpack_from("<I", data, central + 42)[0]
        if raw_name is not None:
            data[central + 46:central + 46 + len(raw_name)] = raw_name
            data[local + 30:local + 30 + len(raw_name)] = raw_name
        if "badcrc" in options:
            for at in (central + 16, local + 14):
                struct.pack_into("<I", data, at, struct.unpack_from("<I", data, at)[0] ^ 0xFFFFFFFF)
        if "oversize" in options:
            for at in (central + 24, local + 22):
                struct.pack_into("<I", data, at, struct.unpack_from("<I", data, at)[0] + 100)
        if "overlap" in options:
            previous = struct.unpack_from("<I", data, entries[index - 1] + 42)[0]
            struct.pack_into("<I", data, central + 42, previous)
    open(out, "wb").write(bytes(data))


def main(out, manifest):
    edits = []
    with zipfile.ZipFile(out, "w") as archive, open(manifest) as lines:
        for line in lines:
            fields = line.split()
            if not fields:
                continue
            name_bytes = unhex(fields[0])
            data = unhex(fields[1])
            options = fields[2:]
            try:
                name, raw_name = name_bytes.decode("utf-8"), None
            except UnicodeDecodeError:
                # Written under an ASCII name of the same length, then patched.
                name, raw_name = "x" * len(name_bytes), name_bytes
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_STORED if "stored" in options else zipfile.ZIP_DEFLATED
            archive.writestr(info, data)
            edits.append((options, raw_name))
    edit(out, edits)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

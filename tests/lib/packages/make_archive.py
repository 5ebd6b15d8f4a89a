#!/usr/bin/env python3
"""Writes a zip archive from a manifest, for the package manager's tests.

usage: make_archive.py OUT MANIFEST

Each manifest line is: NAME_HEX DATA_HEX [OPTION...], the member's name (UTF-8)
and data in hexadecimal, "-" for none. Options:
  stored     kept uncompressed (deflated otherwise)
"""
import sys
import zipfile


def unhex(text):
    return b"" if text == "-" else bytes.fromhex(text)


def main(out, manifest):
    with zipfile.ZipFile(out, "w") as archive, open(manifest) as lines:
        for line in lines:
            fields = line.split()
            if not fields:
                continue
            name = unhex(fields[0]).decode("utf-8")
            data = unhex(fields[1])
            options = fields[2:]
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_STORED if "stored" in options else zipfile.ZIP_DEFLATED
            archive.writestr(info, data)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

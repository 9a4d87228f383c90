#!/usr/bin/env python3
"""Writes the seed corpus of zip_reader_fuzzer: small archives that reach the reader's main paths
(stored, deflate, ZIP64 records, folders, comments, data descriptors, an AES entry framed for the
fuzzer's stand-in primitives). Run from this folder: python3 make_seeds.py corpus"""
import io
import os
import struct
import sys
import zipfile
import zlib


def plain(name, method, force64=False, entries=(("a.txt", b"hello " * 40), ("dir/b.bin", bytes(range(256))))):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", compression=method) as z:
        for entry_name, data in entries:
            info = zipfile.ZipInfo(entry_name, date_time=(2024, 5, 17, 10, 30, 12))
            info.compress_type = method
            with z.open(info, "w", force_zip64=force64) as f:
                f.write(data)
        z.writestr(zipfile.ZipInfo("folder/", date_time=(2024, 5, 17, 10, 30, 12)), b"")
        z.comment = b"seed " + name.encode()
    return buf.getvalue()


def aes_entry():
    """One AE-2 deflated entry as the stand-in crypto sees it: verifier 00 00, key stream = the
    little-endian block counter from 1, authentication code all zero."""
    data = b"secret payload " * 20
    packed = zlib.compressobj(6, zlib.DEFLATED, -15)
    packed = packed.compress(data) + packed.flush()
    stream = bytearray()
    counter = 1
    while len(stream) < len(packed):
        stream += counter.to_bytes(16, "little")
        counter += 1
    cipher = bytes(p ^ k for p, k in zip(packed, stream))
    salt = bytes(range(16))
    body = salt + b"\x00\x00" + cipher + bytes(10)
    name = b"enc.txt"
    extra = struct.pack("<HHHH", 0x9901, 7, 2, 0x4541) + bytes([3]) + struct.pack("<H", 8)
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 51, 1, 99, 0, 0x58B1, 0, len(body), len(data), len(name), len(extra))
    central_at = len(local) + len(name) + len(extra) + len(body)
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 51, 51, 1, 99, 0, 0x58B1, 0, len(body), len(data),
                          len(name), len(extra), 0, 0, 0, 0, 0)
    cd = central + name + extra
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(cd), central_at, 0)
    return local + name + extra + body + cd + end


def main(out):
    os.makedirs(out, exist_ok=True)
    seeds = {
        "stored.zip": plain("stored", zipfile.ZIP_STORED),
        "deflate.zip": plain("deflate", zipfile.ZIP_DEFLATED),
        "zip64.zip": plain("zip64", zipfile.ZIP_DEFLATED, force64=True),
        "aes.zip": aes_entry(),
        "empty.zip": plain("empty", zipfile.ZIP_STORED, entries=()),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "corpus")

#!/usr/bin/env python3
"""Writes the benchmark trees from a fixed seed.
S: 2,000 files of 1-64 KiB in 40 folders (half compressible text, half random).
L: 20 files of 20-100 MiB (half compressible, half random).
usage: make_payload.py OUT_DIR [SEED]"""
import os
import random
import sys

WORDS = [b"setup", b"payload", b"dialog", b"archive", b"entry", b"folder", b"module", b"install",
         b"version", b"registry", b"component", b"feature", b"\r\n", b"="]


def line_pool(rng):
    return [b" ".join(rng.choice(WORDS) for _ in range(12)) + b" %d\r\n" % rng.randrange(1 << 20)
            for _ in range(50000)]


def compressible(rng, pool, size):
    # Lines drawn from a pool of word soup: deflates to about a fifth, like repetitive text.
    out = b"".join(rng.choices(pool, k=size // 60 + 1))
    while len(out) < size:
        out += out
    return out[:size]


def write_file(path, rng, pool, size, text):
    with open(path, "wb") as f:
        left = size
        while left:
            n = min(left, 4 << 20)
            f.write(compressible(rng, pool, n) if text else rng.randbytes(n))
            left -= n


def main(out, seed):
    print(f"seed {seed}")
    rng = random.Random(seed)
    pool = line_pool(rng)
    small = os.path.join(out, "S")
    for i in range(2000):
        folder = os.path.join(small, f"folder{i % 40:02d}")
        os.makedirs(folder, exist_ok=True)
        write_file(os.path.join(folder, f"file{i:04d}.dat"), rng, pool, rng.randint(1024, 64 * 1024), i % 2 == 0)
    large = os.path.join(out, "L")
    os.makedirs(large, exist_ok=True)
    for i in range(20):
        write_file(os.path.join(large, f"big{i:02d}.dat"), rng, pool, rng.randint(20, 100) << 20, i % 2 == 0)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 20261214)

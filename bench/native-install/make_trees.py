#!/usr/bin/env python3
"""Writes the two trees of the native install benchmark from a fixed seed.
S: 2,000 files of 1-64 KiB in 40 folders (about 63 MiB).
L: 20 files of 20-100 MiB (about 1.2 GiB).
SCALE shrinks both for a quick check: S keeps its file sizes and gets SCALE times the files;
L gets SCALE times the files (at least one) and SCALE times their sizes.
usage: make_trees.py OUT_DIR [SCALE] [SEED]"""
import os
import random
import sys


def write_file(path, rng, size):
    with open(path, "wb") as f:
        left = size
        while left:
            n = min(left, 4 << 20)
            f.write(rng.randbytes(n))
            left -= n


def main(out, scale, seed):
    rng = random.Random(seed)
    small = os.path.join(out, "S")
    for i in range(max(1, round(2000 * scale))):
        folder = os.path.join(small, f"folder{i % 40:02d}")
        os.makedirs(folder, exist_ok=True)
        write_file(os.path.join(folder, f"file{i:04d}.dat"), rng, rng.randint(1024, 64 * 1024))
    large = os.path.join(out, "L")
    os.makedirs(large, exist_ok=True)
    for i in range(max(1, round(20 * scale))):
        write_file(os.path.join(large, f"big{i:02d}.dat"), rng, int((rng.randint(20, 100) << 20) * scale))
    print(f"trees written to {out} (scale {scale}, seed {seed})")


if __name__ == "__main__":
    main(sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 1.0,
         int(sys.argv[3]) if len(sys.argv) > 3 else 20261215)

#!/usr/bin/env python3
"""Writes the launcher benchmark's payload tree from a fixed seed: 2,000 files of 1-64 KiB in 40
folders, half compressible text, half random (the small set of the archive benchmark, made with its
generator's helpers).
usage: make_tree.py OUT_DIR [SEED]"""
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "archive"))
from make_payload import line_pool, write_file  # noqa: E402


def main(out, seed):
    print(f"seed {seed}")
    rng = random.Random(seed)
    pool = line_pool(rng)
    for i in range(2000):
        folder = os.path.join(out, f"folder{i % 40:02d}")
        os.makedirs(folder, exist_ok=True)
        write_file(os.path.join(folder, f"file{i:04d}.dat"), rng, pool, rng.randint(1024, 64 * 1024), i % 2 == 0)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 20261214)

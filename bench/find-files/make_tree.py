#!/usr/bin/env python3
"""Makes the file-search benchmark tree: 20 folders of 10 sub-folders of 100 small files each
(20,000 files in 220 folders), names and sizes from a fixed seed.

    python3 make_tree.py OUT_DIR [SEED]
"""
import os
import random
import sys

TOP_FOLDERS = 20
SUB_FOLDERS = 10
FILES_PER_FOLDER = 100


def main():
    out = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 20261214
    print(f"seed {seed}")
    rng = random.Random(seed)
    count = 0
    for top in range(TOP_FOLDERS):
        for sub in range(SUB_FOLDERS):
            folder = os.path.join(out, f"group {top:02d}", f"part{sub:02d}")
            os.makedirs(folder, exist_ok=True)
            for _ in range(FILES_PER_FOLDER):
                stem = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz0123456789") for _ in range(rng.randint(6, 14)))
                ext = rng.choice([".txt", ".dll", ".dat", ".ini", ".xml"])
                path = os.path.join(folder, f"{count:05d}_{stem}{ext}")
                with open(path, "wb") as f:
                    f.write(rng.randbytes(rng.randint(0, 512)))
                count += 1
    print(f"{count} files in {TOP_FOLDERS * (SUB_FOLDERS + 1)} folders under {out}")


if __name__ == "__main__":
    main()

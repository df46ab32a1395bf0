#!/usr/bin/python3
"""Converts WOFF fonts to one TrueType font.

usage: woff_to_ttf.py OUTPUT_TTF INPUT_WOFF...

Several inputs (subsets of one family, as npm font packages ship them) are
merged into a single font that covers all their characters.
"""
import os
import sys
import tempfile

from fontTools.merge import Merger
from fontTools.ttLib import TTFont


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    output, inputs = argv[1], argv[2:]
    with tempfile.TemporaryDirectory() as work:
        plain = []
        for number, path in enumerate(inputs):
            font = TTFont(path)
            font.flavor = None
            target = os.path.join(work, f"{number}.ttf")
            font.save(target)
            plain.append(target)
        merged = Merger().merge(plain) if len(plain) > 1 else TTFont(plain[0])
        merged.save(output)


if __name__ == "__main__":
    main(sys.argv)

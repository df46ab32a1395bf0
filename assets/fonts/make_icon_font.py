#!/usr/bin/python3
"""Builds the program's icon font from Font Awesome 4.7.

usage: make_icon_font.py FONTAWESOME_TTF GLYPH_TABLE OUTPUT_TTF

The result keeps every glyph and code point of Font Awesome, adds the
private-use code points of the glyph table (each showing a Font Awesome
glyph, optionally turned) and carries the family name "Fontello".
"""
import math
import sys

from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

FAMILY = "Fontello"


def read_table(path):
    """Yields (code, awesome code, turn in degrees) for each row of the table."""
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) < 3:
                sys.exit(f"{path}:{number}: expected code, awesome code and turn")
            yield int(fields[0], 16), int(fields[1], 16), float(fields[2])


def turned_glyph(font, name, degrees, new_name):
    """Adds a copy of glyph `name` turned about the middle of its advance box."""
    glyph_set = font.getGlyphSet()
    advance, _ = font["hmtx"][name]
    ascent, descent = font["hhea"].ascent, font["hhea"].descent
    cx, cy = advance / 2.0, (ascent + descent) / 2.0
    a = math.radians(degrees)
    cos, sin = math.cos(a), math.sin(a)
    # Rotation about (cx, cy): translate, turn, translate back.
    transform = (cos, sin, -sin, cos,
                 cx - cos * cx + sin * cy, cy - sin * cx - cos * cy)
    pen = TTGlyphPen(glyph_set)
    glyph_set[name].draw(TransformPen(pen, transform))
    glyph = pen.glyph()
    glyf = font["glyf"]
    font.setGlyphOrder(font.getGlyphOrder() + [new_name])
    glyf.glyphOrder = font.getGlyphOrder()
    glyf[new_name] = glyph
    glyph.recalcBounds(glyf)
    font["hmtx"][new_name] = (advance, glyph.xMin if glyph.numberOfContours else 0)
    return new_name


def rename(font):
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (16, 17, 21, 22):
            names.removeNames(nameID=record.nameID)
    for name_id, text in ((1, FAMILY), (3, FAMILY + " Regular"), (4, FAMILY), (6, FAMILY)):
        names.setName(text, name_id, 3, 1, 0x409)
        names.setName(text, name_id, 1, 0, 0)


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    source, table, output = argv[1:]
    font = TTFont(source)
    awesome = font.getBestCmap()
    added = {}
    for code, glyph_code, degrees in read_table(table):
        name = awesome.get(glyph_code)
        if name is None:
            sys.exit(f"{table}: U+{glyph_code:04X} is not a Font Awesome glyph")
        if degrees:
            name = turned_glyph(font, name, degrees, f"uni{code:04X}")
        added[code] = name
    for subtable in font["cmap"].tables:
        if subtable.isUnicode():
            subtable.cmap.update(added)
    rename(font)
    font.save(output, reorderTables=True)


if __name__ == "__main__":
    main(sys.argv)

#!/usr/bin/env python3
"""Writes one face of a font collection as a font file of its own, with the line metrics of the Chinese
fallback font.

    extract-face.py COLLECTION INDEX OUT

Debian ships the Japanese and Korean Noto faces in one collection with the Chinese ones; the game opens a
font by its file, so each language gets its face as a file. Noto's line box (1.45 em, tall enough for
scripts the game does not use) would make every label with a Japanese or Korean character a third taller
than its Chinese twin: the face gets the Chinese fallback's ascent and descent (0.94 and 0.24 em), which
hold every kana, hangul and Han glyph. The other tables are copied as they are.
"""
import sys

from fontTools.ttLib import TTCollection

ASCENT_EM = 0.94
DESCENT_EM = 0.24


def main():
    collection, index, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    font = TTCollection(collection, lazy=True).fonts[index]
    em = font["head"].unitsPerEm
    ascent, descent = round(ASCENT_EM * em), round(DESCENT_EM * em)
    hhea = font["hhea"]
    hhea.ascent, hhea.descent, hhea.lineGap = ascent, -descent, 0
    os2 = font["OS/2"]
    os2.usWinAscent, os2.usWinDescent = ascent, descent
    font.save(out)


main()

#!/usr/bin/env python3
"""Cuts a font down to the characters that the given text files use (plus printable ASCII).

    subset-font.py [--without-layout] [--with-latin] FONT OUT FILE...

The Chinese font is over 5 MB whole and the default faces 0.7 MB each; the game's texts need a few
hundred of their glyphs. Texts that arrive later (a downloaded configuration) may use others: those draw
with another font's glyphs or not at all, as on a device without the font. --with-latin keeps the Latin
letters with accents and the common punctuation as well, for the default faces that draw such texts.

--without-layout drops the substitution and positioning tables and the glyphs only they reach. The web
build's text renderer does no shaping (SDL_ttf without HarfBuzz), so for the Japanese and Korean faces,
whose tables reach vertical forms and other regions' glyphs, they would triple the file for nothing.
"""
import re
import sys

from fontTools import subset


def main():
    args = sys.argv[1:]
    without_layout = "--without-layout" in args[:2]
    with_latin = "--with-latin" in args[:2]
    args = [a for a in args[:2] if a not in ("--without-layout", "--with-latin")] + args[2:]
    font, out, files = args[0], args[1], args[2:]
    chars = {chr(c) for c in range(0x20, 0x7F)}
    if with_latin:
        chars.update(chr(c) for c in list(range(0xA0, 0x250)) + list(range(0x2000, 0x2070)))
    for path in files:
        with open(path, encoding="utf-8", errors="ignore") as f:
            text = f.read()
        chars.update(c for c in text if ord(c) >= 0x80)
        # Layouts and sources write some symbols as escapes ("\u21bb").
        chars.update(chr(int(code, 16)) for code in re.findall(r"\\u([0-9a-fA-F]{4})", text))
    text = "".join(sorted(chars))
    features = "" if without_layout else "*"
    subset.main([font, "--font-number=0", "--text=" + text, "--output-file=" + out,
                 "--layout-features=" + features, "--name-IDs=*", "--notdef-outline"])
    print(f"subset-font: {len(chars)} characters kept in {out}")


main()

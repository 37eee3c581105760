#!/usr/bin/env python3
"""Cuts a font down to the characters that the given text files use (plus printable ASCII).

    subset-font.py [--without-layout] FONT OUT FILE...

The Chinese font is over 5 MB whole; the game's texts need a few hundred of its glyphs. Texts that
arrive later (a downloaded configuration) may use others: those draw with the default font's glyphs
or not at all, as on a device without the font.

--without-layout drops the substitution and positioning tables and the glyphs only they reach. The web
build's text renderer does no shaping (SDL_ttf without HarfBuzz), so for the Japanese and Korean faces,
whose tables reach vertical forms and other regions' glyphs, they would triple the file for nothing.
"""
import sys

from fontTools import subset


def main():
    args = sys.argv[1:]
    without_layout = args[0] == "--without-layout"
    if without_layout:
        args = args[1:]
    font, out, files = args[0], args[1], args[2:]
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for path in files:
        with open(path, encoding="utf-8", errors="ignore") as f:
            chars.update(c for c in f.read() if ord(c) >= 0x80)
    text = "".join(sorted(chars))
    features = "" if without_layout else "*"
    subset.main([font, "--font-number=0", "--text=" + text, "--output-file=" + out,
                 "--layout-features=" + features, "--name-IDs=*", "--notdef-outline"])
    print(f"subset-font: {len(chars)} characters kept in {out}")


main()

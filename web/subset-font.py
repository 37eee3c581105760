#!/usr/bin/env python3
"""Cuts a font down to the characters that the given text files use (plus printable ASCII).

    subset-font.py FONT OUT FILE...

The Chinese font is over 5 MB whole; the game's texts need a few hundred of its glyphs. Texts that
arrive later (a downloaded configuration) may use others: those draw with the default font's glyphs
or not at all, as on a device without the font.
"""
import sys

from fontTools import subset


def main():
    font, out, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for path in files:
        with open(path, encoding="utf-8", errors="ignore") as f:
            chars.update(c for c in f.read() if ord(c) >= 0x80)
    text = "".join(sorted(chars))
    subset.main([font, "--font-number=0", "--text=" + text, "--output-file=" + out, "--layout-features=*",
                 "--name-IDs=*", "--notdef-outline"])
    print(f"subset-font: {len(chars)} characters kept in {out}")


main()

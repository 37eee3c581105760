#!/usr/bin/env python3
"""Cuts a font down to the characters that the given text files use (plus printable ASCII).

    subset-font.py FONT OUT FILE...

The Chinese font is over 5 MB whole and the default fonts 0.7 MB each; the game's texts need a few
hundred of their glyphs. The Latin letters with accents and the common punctuation stay too, for texts
that arrive later (a downloaded configuration); other characters there draw with another font's glyphs
or not at all, as on a device without the font.
"""
import re
import sys

from fontTools import subset


def main():
    font, out, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    chars = {chr(c) for c in list(range(0x20, 0x7F)) + list(range(0xA0, 0x250)) + list(range(0x2000, 0x2070))}
    for path in files:
        with open(path, encoding="utf-8", errors="ignore") as f:
            text = f.read()
        chars.update(c for c in text if ord(c) >= 0x80)
        # Layouts and sources write some symbols as escapes ("\u21bb").
        chars.update(chr(int(code, 16)) for code in re.findall(r"\\u([0-9a-fA-F]{4})", text))
    text = "".join(sorted(chars))
    subset.main([font, "--font-number=0", "--text=" + text, "--output-file=" + out, "--layout-features=*",
                 "--name-IDs=*", "--notdef-outline"])
    print(f"subset-font: {len(chars)} characters kept in {out}")


main()

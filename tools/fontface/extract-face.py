#!/usr/bin/env python3
"""Writes one face of a font collection as a font file of its own.

    extract-face.py COLLECTION INDEX OUT

Debian ships the Japanese and Korean Noto faces in one collection with the Chinese ones; the game opens a
font by its file, so each language gets its face as a file. The tables are copied as they are.
"""
import sys

from fontTools.ttLib import TTCollection


def main():
    collection, index, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    TTCollection(collection, lazy=True).fonts[index].save(out)


main()

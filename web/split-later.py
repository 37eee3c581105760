#!/usr/bin/env python3
"""Moves what only a run shows out of the web package, for the page to load after the first frame:

    split-later.py PACKAGE_DIR LATER_DIR

The maps' grounds and surfaces (scence/terrain*.png, scence/surface*.png) and backdrops (res/bg*.png) are
over a third of the content and no menu draws them; the pro ghosts' recordings (res/ghosts/*.rrrun, 2.4 MB)
only drive along in a run.
"""
import glob
import os
import shutil
import sys

PATTERNS = ("scence/terrain*.png", "scence/surface*.png", "res/bg*.png", "res/ghosts/*.rrrun")


def main():
    package, later = sys.argv[1], sys.argv[2]
    moved = 0
    for pattern in PATTERNS:
        for path in sorted(glob.glob(os.path.join(package, pattern))):
            rel = os.path.relpath(path, package)
            os.makedirs(os.path.dirname(os.path.join(later, rel)), exist_ok=True)
            shutil.move(path, os.path.join(later, rel))
            moved += os.path.getsize(os.path.join(later, rel))
    print(f"split-later: {moved / 1e6:.2f} MB of content loads after the first frame")


main()

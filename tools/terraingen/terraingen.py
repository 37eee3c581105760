#!/usr/bin/env python3
"""Writes the terrain key points of the six maps (scence1.json .. scence6.json).

Usage: terraingen.py OUTPUT_DIR

Each file is a JSON array: element 0 is [map id, seed]; then one [x, y] integer key point per element,
x strictly increasing. The terrain layer lays a half-cosine between neighbouring key points, so the
steepest slope of a stretch is (pi / 2) * |dy| / dx: the generator bounds |dy| by that to keep each map
within its slope limit. Hills grow higher and steeper from map 1 to map 6 and along each map.
The same seed always gives the same files.
"""
import json
import math
import os
import random
import sys

PX_PER_M = 32
FLAT_Y = 100  # start and finish areas; the stations stand on it

# map id -> (slope at the start, slope at the end in degrees, lowest y, highest y, step range)
MAPS = {
    1: (10, 22, 60, 300, (380, 700)),
    2: (14, 27, 50, 380, (340, 660)),
    3: (17, 31, 50, 450, (320, 640)),
    4: (19, 34, 45, 520, (300, 620)),
    5: (21, 37, 40, 600, (280, 600)),
    6: (23, 40, 40, 680, (260, 580)),
}


def right_wall_px(map_id):
    return (500 * map_id + 1080) * PX_PER_M


def end_station_x(map_id):
    return 16000 * map_id + 34100


def hills(rng, map_id, x0, x1, y0, y_end):
    """Key points after (x0, y0), the last one exactly (x1, y_end)."""
    slope0, slope1, lo, hi, (step_lo, step_hi) = MAPS[map_id]
    points = []
    x, y = x0, y0
    going_up = True
    while x < x1:
        remaining = x1 - x
        if remaining <= step_hi:
            dx = remaining
        elif remaining < step_hi + step_lo:
            dx = remaining // 2
        else:
            dx = rng.randint(step_lo, step_hi)
        progress = (x - x0) / max(1, x1 - x0)
        slope = math.radians(slope0 + (slope1 - slope0) * progress)
        max_dy = (2 / math.pi) * dx * math.tan(slope)
        if x + dx >= x1:
            y = y_end
        elif remaining < 6 * step_hi:
            # head back to the flat area's height
            y = int(round(y + max(-max_dy, min(max_dy, y_end - y))))
        else:
            if rng.random() > 0.62:
                going_up = not going_up
            dy = rng.uniform(0.35, 1.0) * max_dy * (1 if going_up else -1)
            if y + dy > hi or y + dy < lo:
                going_up = not going_up
                dy = -dy
            y = int(round(max(lo, min(hi, y + dy))))
        x += dx
        points.append([x, y])
    return points


def map_points(map_id, seed):
    rng = random.Random(seed)
    station = end_station_x(map_id)
    last_x = right_wall_px(map_id) + 3200
    points = [[-600, FLAT_Y], [-150, FLAT_Y], [300, FLAT_Y], [700, FLAT_Y]]
    points += hills(rng, map_id, 700, station - 800, FLAT_Y, FLAT_Y)
    points += [[station - 300, FLAT_Y], [station + 300, FLAT_Y], [station + 800, FLAT_Y]]
    points += hills(rng, map_id, station + 800, last_x, FLAT_Y, FLAT_Y)
    return points


def check(points):
    for (xa, _), (xb, _) in zip(points, points[1:]):
        assert xb > xa, "x must increase"


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: terraingen.py OUTPUT_DIR\n")
        return 2
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for map_id in range(1, 7):
        seed = 20260 + map_id
        points = map_points(map_id, seed)
        check(points)
        lines = [json.dumps([map_id, seed])] + [json.dumps(p) for p in points]
        with open(os.path.join(out_dir, "scence%d.json" % map_id), "w") as f:
            f.write("[\n" + ",\n".join(lines) + "\n]\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

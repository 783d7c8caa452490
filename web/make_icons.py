#!/usr/bin/env python3
"""Draws the game's home-screen icons (a burger on a plate, on the game's orange) as PNG files.

usage: make_icons.py OUTPUT_FOLDER   (writes icon-192.png and icon-512.png)
Standard library only; shapes are sampled 4 times a pixel for smooth edges.
"""
import math
import pathlib
import struct
import sys
import zlib

ORANGE = (242, 163, 58)
PLATE = (250, 250, 245)
RIM = (215, 222, 228)
BUN = (226, 150, 62)
BUN_SHADE = (196, 118, 40)
SEED = (255, 240, 200)
PATTY = (112, 62, 38)
LETTUCE = (96, 186, 72)
CHEESE = (255, 208, 64)


def color_at(x, y):
    """Colour of the point (x, y) in a unit square, origin top left."""
    cx, cy = x - 0.5, y - 0.5
    r = math.hypot(cx, cy)
    c = ORANGE
    if r < 0.42:
        c = RIM
    if r < 0.37:
        c = PLATE
    # The burger, from the bottom bun up; each layer an ellipse-ish band.
    def band(top, bottom, half_width, round_top=0.0, round_bottom=0.0):
        if not (top <= y <= bottom):
            return False
        t = (y - top) / max(1e-6, bottom - top)
        w = half_width
        if round_top and t < 0.5:
            w *= math.sqrt(max(0.0, 1 - ((0.5 - t) * 2) ** 2)) ** round_top
        if round_bottom and t > 0.5:
            w *= math.sqrt(max(0.0, 1 - ((t - 0.5) * 2) ** 2)) ** round_bottom
        return abs(cx) <= w
    if band(0.60, 0.70, 0.27, round_bottom=0.6):
        c = BUN_SHADE
    if band(0.53, 0.61, 0.29, 0.5, 0.5):
        c = PATTY
    if band(0.50, 0.545, 0.30):
        c = CHEESE
    if band(0.47, 0.51, 0.31) and math.sin(x * 60) > -0.4:
        c = LETTUCE
    if band(0.26, 0.48, 0.28, round_top=1.0):
        c = BUN
        for sx, sy in ((-0.1, 0.34), (0.0, 0.31), (0.1, 0.35), (-0.04, 0.41), (0.07, 0.42)):
            if ((cx - sx) / 0.022) ** 2 + ((y - sy) / 0.011) ** 2 < 1:
                c = SEED
    return c


def draw(size):
    rows = bytearray()
    offsets = [(0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)]
    for py in range(size):
        rows.append(0)  # filter: none
        for px in range(size):
            acc = [0, 0, 0]
            for ox, oy in offsets:
                c = color_at((px + ox) / size, (py + oy) / size)
                acc[0] += c[0]; acc[1] += c[1]; acc[2] += c[2]
            rows.extend((acc[0] // 4, acc[1] // 4, acc[2] // 4))
    return bytes(rows)


def png(size, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icons.py OUTPUT_FOLDER")
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for size in (192, 512):
        (out / f"icon-{size}.png").write_bytes(png(size, draw(size)))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the HUD and menu icons of content/ui/ as 64x64 PNGs (white shapes on
transparency, tinted by the widgets that show them). Only the standard
library: each pixel is tested against the shape with 4x4 samples for smooth
edges. The output is the same on every run."""
import math
import os
import struct
import zlib

SIZE = 64
OUT = os.path.join(os.path.dirname(__file__), "..", "content", "ui")


def png(path, pixels):
    """pixels: rows of (grey, alpha) pairs."""
    height, width = len(pixels), len(pixels[0])
    rows = b"".join(b"\0" + b"".join(bytes((g, g, g, a)) for g, a in row) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def coverage(inside, x, y, width, height):
    """Share of 4x4 samples of pixel (x, y) inside the shape, in a frame of
    -1..1 across the height, centred."""
    scale = height / 2
    hits = sum(inside((x + (i + 0.5) / 4 - width / 2) / scale, (y + (j + 0.5) / 4 - height / 2) / scale)
               for i in range(4) for j in range(4))
    return hits / 16


def draw(inside):
    return [[(255, round(255 * coverage(inside, x, y, SIZE, SIZE))) for x in range(SIZE)] for y in range(SIZE)]


def locked_cover():
    """A level button's cover: a dark veil with a white padlock in the middle."""
    width, height, veil = 128, 64, 0.72
    def small_padlock(x, y):
        return padlock(x / 0.7, y / 0.7)
    out = []
    for y in range(height):
        row = []
        for x in range(width):
            c = coverage(small_padlock, x, y, width, height)
            alpha = c + veil * (1 - c)
            row.append((round(255 * c / alpha) if alpha else 0, round(255 * alpha)))
        out.append(row)
    return out


def ring(x, y, outer, inner):
    r = math.hypot(x, y)
    return inner <= r <= outer


def clock(x, y):
    hands = (abs(x) < 0.07 and -0.6 < y < 0.05) or (abs(y) < 0.07 and -0.05 < x < 0.45)
    return ring(x, y, 0.95, 0.78) or hands


def coin(x, y):
    return ring(x, y, 0.95, 0.75) or (math.hypot(x, y) < 0.6 and not (abs(x) < 0.12 and abs(y) < 0.4))


def arrow(x, y):
    # Points up (toward -y); the widget turns it toward the next marker.
    head = y < -0.05 and abs(x) < (y + 0.95) * 0.85
    shaft = -0.1 <= y < 0.9 and abs(x) < 0.25
    return head or shaft


def padlock(x, y):
    body = -0.7 < x < 0.7 and -0.05 < y < 0.9 and not (math.hypot(x, y - 0.35) < 0.14)
    shackle = y < 0 and ring(x, y + 0.02, 0.55, 0.36) and y > -0.6
    return body or shackle


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, shape in (("clock", clock), ("coin", coin), ("arrow", arrow), ("padlock", padlock)):
        png(os.path.join(OUT, name + ".png"), draw(shape))
    png(os.path.join(OUT, "locked.png"), locked_cover())


if __name__ == "__main__":
    main()

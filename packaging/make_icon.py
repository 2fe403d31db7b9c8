#!/usr/bin/env python3
"""Draws the application icon (a phone with a sticking plaster across it) as PNG files of a few
sizes, and the same drawing as SVG. Run by hand when the drawing changes; the results are kept in
this folder. Standard library only: every pixel is sampled against the shapes below."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# Shapes in a 256 x 256 canvas, painted in order: rounded rectangles (x0, y0, x1, y1, radius, angle
# in degrees about their centre, colour) and circles (cx, cy, r, colour).
BODY = "#2E3A4F"
SHAPES = [
    ("rect", 60, 12, 196, 244, 28, 0, BODY),
    ("rect", 78, 38, 178, 150, 8, 0, "#63B7EC"),
    ("rect", 78, 38, 178, 62, 8, 0, "#4A9AD0"),
    ("circle", 98, 176, 10, "#8FA3BF"),
    ("circle", 128, 176, 10, "#8FA3BF"),
    ("circle", 158, 176, 10, "#8FA3BF"),
    ("circle", 98, 206, 10, "#8FA3BF"),
    ("circle", 128, 206, 10, "#8FA3BF"),
    ("circle", 158, 206, 10, "#8FA3BF"),
    ("rect", 52, 112, 228, 168, 26, -32, "#F3B54A"),
    ("rect", 110, 116, 170, 164, 10, -32, "#DB8B2E"),
    ("circle", 70, 160, 4, "#DB8B2E"),
    ("circle", 84, 150, 4, "#DB8B2E"),
    ("circle", 196, 118, 4, "#DB8B2E"),
    ("circle", 210, 108, 4, "#DB8B2E"),
]


def rgb(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def rotate(x, y, cx, cy, degrees):
    a = math.radians(degrees)
    dx, dy = x - cx, y - cy
    return cx + dx * math.cos(a) - dy * math.sin(a), cy + dx * math.sin(a) + dy * math.cos(a)


def inside(shape, x, y):
    if shape[0] == "circle":
        _, cx, cy, r, _c = shape
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    _, x0, y0, x1, y1, r, angle, _c = shape
    if angle:
        x, y = rotate(x, y, (x0 + x1) / 2, (y0 + y1) / 2, -angle)
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    qx = min(x - x0, x1 - x)
    qy = min(y - y0, y1 - y)
    if qx >= r or qy >= r:
        return True
    return (r - qx) ** 2 + (r - qy) ** 2 <= r * r


def render(size, samples=4):
    scale = 256.0 / size
    out = bytearray()
    colours = [rgb(s[-1]) for s in SHAPES]
    for py in range(size):
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * scale
                    y = (py + (sy + 0.5) / samples) * scale
                    hit = None
                    for shape, colour in zip(SHAPES, colours):
                        if inside(shape, x, y):
                            hit = colour
                    if hit:
                        acc[0] += hit[0]; acc[1] += hit[1]; acc[2] += hit[2]; acc[3] += 1
            n = samples * samples
            a = acc[3]
            if a:
                out += bytes((round(acc[0] / a), round(acc[1] / a), round(acc[2] / a), round(255 * a / n)))
            else:
                out += bytes(4)
    return bytes(out)


def png_bytes(size, rgba):
    raw = b"".join(b"\0" + rgba[y * size * 4:(y + 1) * size * 4] for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def png(path, size, rgba):
    with open(path, "wb") as f:
        f.write(png_bytes(size, rgba))


def ico(path, sizes):
    """A Windows icon holding PNG images, which Windows reads from Vista on."""
    images = [(size, png_bytes(size, render(size))) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(data for _, data in images))


def svg():
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">']
    for s in SHAPES:
        if s[0] == "circle":
            _, cx, cy, r, c = s
            parts.append('  <circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (cx, cy, r, c))
        else:
            _, x0, y0, x1, y1, r, angle, c = s
            turn = ' transform="rotate(%g %g %g)"' % (angle, (x0 + x1) / 2, (y0 + y1) / 2) if angle else ""
            parts.append('  <rect x="%g" y="%g" width="%g" height="%g" rx="%g"%s fill="%s"/>'
                         % (x0, y0, x1 - x0, y1 - y0, r, turn, c))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def main():
    for size in (48, 128, 256):
        png(os.path.join(HERE, "tessolan-%d.png" % size), size, render(size))
    with open(os.path.join(HERE, "tessolan.svg"), "w") as f:
        f.write(svg())
    # The Windows executable's icon, small sizes included for Explorer's lists.
    ico(os.path.join(HERE, "windows", "tessolan.ico"), (16, 24, 32, 48, 256))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes romwright.ico (icon group 700): a firmware chip on a blue tile, at 16 and 32 pixels.

Our own drawing; run again only to change it: make_icon.py romwright.ico
"""
import struct
import sys

BLUE = (0x2A, 0x5A, 0xA8, 0xFF)
EDGE = (0x1A, 0x3A, 0x70, 0xFF)
CHIP = (0x30, 0x30, 0x38, 0xFF)
PIN = (0xE8, 0xE8, 0xF0, 0xFF)
CLEAR = (0, 0, 0, 0)


def pixel(x, y, size):
    unit = size / 16
    u, v = x / unit, y / unit
    corner = (u < 1 or u >= 15) and (v < 1 or v >= 15)
    if corner:
        return CLEAR
    if u < 1 or u >= 15 or v < 1 or v >= 15:
        return EDGE
    if 5 <= u < 11 and 5 <= v < 11:
        return CHIP
    pin_row = int(v) in (5, 7, 9) or int(u) in (5, 7, 9)
    if pin_row and (3 <= u < 13 and 3 <= v < 13):
        return PIN
    return BLUE


def image(size):
    rows = []
    for y in reversed(range(size)):  # bottom-up
        rows.append(b"".join(bytes((b, g, r, a)) for (r, g, b, a) in (pixel(x, y, size) for x in range(size))))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)  # the alpha channel decides
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + mask


def main(path):
    images = [(size, image(size)) for size in (16, 32)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1])

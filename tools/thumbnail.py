#!/usr/bin/env python3
"""Writes a square frame of flyover-capture --raw as a PNG thumbnail a quarter of its side: each
pixel the mean of the 4x4 frame pixels under it, rounded to nearest, with no metadata, so the
same frame always gives the same bytes."""
import argparse
import math
import struct
import sys
import zlib

FACTOR = 4  # frame pixels a side for each thumbnail pixel


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("raw", help="one frame of flyover-capture --raw (32-bit words, "
                                    "bytes blue, green, red, x; bottom row first)")
    parser.add_argument("png", help="the PNG to write")
    args = parser.parse_args()
    with open(args.raw, "rb") as f:
        frame = f.read()
    frame_side = math.isqrt(len(frame) // 4)
    if len(frame) == 0 or frame_side * frame_side * 4 != len(frame) or frame_side % FACTOR != 0:
        sys.exit(f"{args.raw}: {len(frame)} bytes, not one square frame")
    n = FACTOR
    side = frame_side // n
    half = n * n // 2
    lines = bytearray()
    for y in range(side):
        lines.append(0)
        for x in range(side):
            sums = [0, 0, 0]
            for dy in range(n):
                # Row y * n + dy from the top is this one from the bottom.
                row = frame_side - 1 - (y * n + dy)
                for dx in range(n):
                    at = (row * frame_side + x * n + dx) * 4
                    sums[0] += frame[at + 2]
                    sums[1] += frame[at + 1]
                    sums[2] += frame[at]
            lines.extend((s + half) // (n * n) for s in sums)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    with open(args.png, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(lines), 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    main()

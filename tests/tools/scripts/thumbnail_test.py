#!/usr/bin/env python3
"""tools/thumbnail.py: each thumbnail pixel the rounded mean of its 4x4 block, top row first, in
red, green, blue; frames that are not square or not whole blocks refused; its arguments.
Usage: thumbnail_test.py THUMBNAIL_PY"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib


def png_rgb(data):
    """The size and RGB rows of an 8-bit RGB PNG with unfiltered lines."""
    width, height = struct.unpack(">II", data[16:24])
    at, idat = 8, b""
    while at < len(data):
        length = struct.unpack(">I", data[at:at + 4])[0]
        if data[at + 4:at + 8] == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = 1 + width * 3
    assert all(raw[y * stride] == 0 for y in range(height))
    return width, height, [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]


def run(script, frame, folder):
    raw, png = os.path.join(folder, "frame.raw"), os.path.join(folder, "thumb.png")
    with open(raw, "wb") as f:
        f.write(frame)
    done = subprocess.run([sys.executable, script, raw, png], capture_output=True, text=True)
    return done, (open(png, "rb").read() if done.returncode == 0 else None)


def main():
    script = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        # An 8x8 frame, bottom row first, words B, G, R, x: red counts the block's pixels from
        # its corner, green is 1 at 8 of 16 pixels (a mean of a half, rounded up), blue marks
        # the bottom rows.
        side = 8
        frame = bytearray()
        for row in range(side):  # from the bottom
            for column in range(side):
                blue = 200 if row < 4 else 0
                green = 1 if (row + column) % 2 else 0
                red = (row % 4) * 4 + column % 4
                frame += bytes([blue, green, red, 0x77])
        done, png = run(script, bytes(frame), folder)
        assert done.returncode == 0, done.stderr
        width, height, rows = png_rgb(png)
        assert (width, height) == (2, 2), (width, height)
        # Red 0..15 means 7.5, rounded to 8; the top thumbnail row is the frame's top rows.
        assert rows == [bytes([8, 1, 0] * 2), bytes([8, 1, 200] * 2)], rows

        for size, why in [(0, "empty"), (100, "not square"), (10 * 10 * 4, "not whole blocks")]:
            done, _ = run(script, bytes(size), folder)
            assert done.returncode == 1 and "not one square frame" in done.stderr, (why, done)
    # The scripts' grammar: --help and -h print the usage, a wrong argument exits 2.
    for args, code in [(["--help"], 0), (["-h"], 0), (["--bogus", "a", "b"], 2), (["a"], 2)]:
        done = subprocess.run([sys.executable, script, *args], capture_output=True, text=True)
        assert done.returncode == code and "usage:" in done.stdout + done.stderr, (args, done)
    print("ok")


if __name__ == "__main__":
    main()

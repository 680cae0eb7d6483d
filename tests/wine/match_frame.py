#!/usr/bin/env python3
"""Finds the frame of the flight that a screenshot shows scaled, among those flyover-capture draws.

match_frame.py CAPTURE DETAIL SHOT WIDTH HEIGHT FACTOR X Y MAX_ELAPSED

SHOT holds WIDTH x HEIGHT raw RGB pixels, top row first, that should show a 256x256 frame drawn
FACTOR times larger with its top-left corner at (X, Y), cropped where it passes the edges. Each
block of FACTOR x FACTOR pixels must be one colour, sky or grey; the frame pixels seen must then
equal those of a frame that CAPTURE draws over DETAIL, for some frame number n and elapsed time
e <= MAX_ELAPSED with e >= 21 n, as the frame loop's pacing allows; the earlier the shot, the
quicker the search.
Prints the frame found; exit code 1 when none matches or the blocks are wrong.
"""
import subprocess
import sys

SIZE = 256
FRAME_BYTES = SIZE * SIZE * 4
SKY = (0x77, 0x55, 0xDD)
INTERVAL = 21


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def seen_frame(shot, width, height, factor, x0, y0):
    """The frame pixels the shot shows: {(column, row from the top): framebuffer word bytes}."""
    if len(shot) != width * height * 3:
        fail(f"the shot has {len(shot)} bytes, not {width}x{height} RGB")
    seen = {}
    for sy in range(height):
        row = (sy - y0) // factor
        line = shot[sy * width * 3:(sy + 1) * width * 3]
        for sx in range(width):
            column = (sx - x0) // factor
            if not (0 <= row < SIZE and 0 <= column < SIZE):
                fail(f"screen pixel ({sx}, {sy}) lies outside the scaled frame")
            r, g, b = line[3 * sx:3 * sx + 3]
            if (r, g, b) == SKY:
                word = bytes((b, g, r, 0x00))
            elif r == g == b:
                word = bytes((b, g, r, 0x77))
            else:
                fail(f"screen pixel ({sx}, {sy}) is {r},{g},{b}: neither sky nor grey")
            known = seen.setdefault((column, row), word)
            if known != word:
                fail(f"the block of frame pixel ({column}, {row}) is not one colour")
    return seen


def spans(seen):
    """Per framebuffer row (bottom-up) the byte range seen and its expected bytes."""
    columns = sorted({c for c, _ in seen})
    rows = sorted({r for _, r in seen})
    first, last = columns[0], columns[-1] + 1
    result = []
    for row in rows:
        start = ((SIZE - 1 - row) * SIZE + first) * 4
        words = b"".join(seen[(c, row)] for c in range(first, last))
        result.append((start, start + len(words), words))
    return result


def frames(capture, detail, start, interval, count):
    """Yields the framebuffers CAPTURE draws, one after the other."""
    process = subprocess.Popen(
        [capture, "--detail", detail, "--start", str(start), "--interval", str(interval),
         "--frames", str(count), "--jobs", "2", "--raw", "-"],
        stdout=subprocess.PIPE)
    try:
        while True:
            frame = process.stdout.read(FRAME_BYTES)
            if len(frame) < FRAME_BYTES:
                break
            yield frame
    finally:
        process.stdout.close()
        process.kill()
        process.wait()


def main():
    if len(sys.argv) != 10:
        fail(__doc__.strip().splitlines()[2])
    capture, detail, shot_path = sys.argv[1:4]
    width, height, factor, x0, y0, max_elapsed = map(int, sys.argv[4:10])
    with open(shot_path, "rb") as f:
        seen = seen_frame(f.read(), width, height, factor, x0, y0)
    rows = spans(seen)
    sky = sum(1 for word in seen.values() if word[3] == 0)
    print(f"{len(seen)} frame pixels seen, {sky} of them sky, every block one colour")

    # Times in order, and for each the frame numbers that the pacing allows.
    for e in range(INTERVAL, max_elapsed + 1):
        for n, frame in enumerate(frames(capture, detail, e, 0, e // INTERVAL), start=1):
            if all(frame[s:end] == words for s, end, words in rows):
                print(f"the shot shows frame {n}, drawn for {e} ms")
                return
    fail(f"no frame drawn for up to {max_elapsed} ms matches the shot")


main()

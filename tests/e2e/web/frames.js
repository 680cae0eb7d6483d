// Pixels for the page's browser tests: PNG screenshots decoded, pictures encoded, and the native
// capture's frames, of the automatic flight and of a flight record replayed.
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

const kSize = 256;

// Decodes an 8-bit RGB or RGBA, non-interlaced PNG (what Chromium's screenshots are) into
// { width, height, rgb } with rgb top row first.
function decodePng(png) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const idat = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString('latin1', offset + 4, offset + 8);
    const data = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || (data[9] !== 2 && data[9] !== 6) || data[12] !== 0) {
        throw new Error('unexpected PNG format');
      }
      channels = data[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let predictor = 0;
      if (filter === 1) {
        predictor = a;
      } else if (filter === 2) {
        predictor = b;
      } else if (filter === 3) {
        predictor = (a + b) >> 1;
      } else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + x] = (line[x] + predictor) & 0xff;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) {
    rows.copy(rgb, i * 3, i * channels, i * channels + 3);
  }
  return { width, height, rgb };
}

// The frames of `raw` (flyover-capture --raw: 32-bit words, bottom row first, frames one after
// another) as RGB top row first, frame by frame.
function rawFrames(raw) {
  const frameBytes = kSize * kSize * 4;
  const frames = [];
  for (let start = 0; start + frameBytes <= raw.length; start += frameBytes) {
    const rgb = Buffer.alloc(kSize * kSize * 3);
    for (let row = 0; row < kSize; ++row) {
      // Word r * 256 + c is column c of row r counted from the bottom; bytes are B, G, R, x.
      const source = start + (kSize - 1 - row) * kSize * 4;
      for (let column = 0; column < kSize; ++column) {
        const at = source + column * 4;
        const to = (row * kSize + column) * 3;
        rgb[to] = raw[at + 2];
        rgb[to + 1] = raw[at + 1];
        rgb[to + 2] = raw[at];
      }
    }
    frames.push(rgb);
  }
  return frames;
}

// The frames flyover-capture writes for `args`, as rawFrames gives them.
function captureFrames(capture, args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'flyover-native-'));
  try {
    const out = path.join(dir, 'frames.raw');
    execFileSync(capture, [...args, '--jobs', '1', '--raw', out],
        { stdio: ['ignore', 'ignore', 'inherit'] });
    return rawFrames(fs.readFileSync(out));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The frame that the native flyover-capture draws as image `image` of the flight (counted from
// 1) for `elapsedMs`, over the detail file `over`, or flown and coloured as the capture's
// arguments `over` say (an array: --terrain NAME, --palette NAME, ...), as RGB top row first.
function nativeFrame(capture, over, image, elapsedMs) {
  return captureFrames(capture, [
    ...(Array.isArray(over) ? over : ['--detail', over]), '--skip', String(image - 1),
    '--frames', '1', '--interval', '21', '--start', String(elapsedMs - 21),
  ])[0];
}

// The frames of the flight record file `record` as flyover-capture --replay draws them.
const replayFrames = (capture, record) => captureFrames(capture, ['--replay', record]);

// The IEEE CRC-32 of `bytes`, as PNG chunks and flight records end with.
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) {
    c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) {
    c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  }
  return (c ^ 0xffffffff) >>> 0;
}

// An 8-bit RGB PNG of `rgb` (top row first), with no colour chunks, for the page to decode.
function encodePng(width, height, rgb) {
  const chunk = (type, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, 'latin1');
    data.copy(out, 8);
    out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  const lines = Buffer.alloc(height * (1 + width * 3));
  for (let y = 0; y < height; ++y) {
    rgb.copy(lines, y * (1 + width * 3) + 1, y * width * 3, (y + 1) * width * 3);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(lines)), chunk('IEND', Buffer.alloc(0)),
  ]);
}

// Counts of sky, grey (ground) and other pixels, and the set of grey levels seen.
function classify(rgb) {
  const counts = { sky: 0, ground: 0, other: 0, greys: new Set() };
  for (let i = 0; i < rgb.length; i += 3) {
    const [r, g, b] = [rgb[i], rgb[i + 1], rgb[i + 2]];
    if (r === 0x77 && g === 0x55 && b === 0xdd) {
      counts.sky += 1;
    } else if (r === g && g === b) {
      counts.ground += 1;
      counts.greys.add(r);
    } else {
      counts.other += 1;
    }
  }
  return counts;
}

// How many pixels of `rgb`, a square of kSize * `factor` pixels a side (top row first), differ
// from the frame `expected` (kSize a side) shown with each pixel a block of `factor` x `factor`.
function differingBlocks(rgb, expected, factor) {
  const side = kSize * factor;
  let differing = 0;
  for (let y = 0; y < side; ++y) {
    for (let x = 0; x < side; ++x) {
      const at = ((Math.floor(y / factor) * kSize) + Math.floor(x / factor)) * 3;
      const to = (y * side + x) * 3;
      differing += expected.compare(rgb, to, to + 3, at, at + 3) !== 0 ? 1 : 0;
    }
  }
  return differing;
}

// The frame shown in `png`, a screenshot of the canvas at a whole number of pixels a frame pixel:
// each block's top-left pixel, once every block is one colour; null when one is not.
function frameOfBlocks(png) {
  const factor = png.width / kSize;
  if (!Number.isInteger(factor) || png.height !== png.width) {
    return null;
  }
  const rgb = Buffer.alloc(kSize * kSize * 3);
  for (let row = 0; row < kSize; ++row) {
    for (let column = 0; column < kSize; ++column) {
      const from = (row * factor * png.width + column * factor) * 3;
      png.rgb.copy(rgb, (row * kSize + column) * 3, from, from + 3);
    }
  }
  return differingBlocks(png.rgb, rgb, factor) === 0 ? rgb : null;
}

// A record of `frames` frames over the built-in terrain `name`, the first at 42 ms and each 42 ms
// on, all neutral: the header, one time run, one control run and the CRC-32 (docs/flight-record.md;
// times zigzag-coded, 42 as 84).
function makeRecord(name, frames) {
  const varint = (value) => {
    const out = [];
    for (; value >= 0x80; value = Math.floor(value / 128)) {
      out.push((value % 128) | 0x80);
    }
    return [...out, value];
  };
  const body = Buffer.from([
    ...Buffer.from('FLYR'), 1, 0, name.length, ...Buffer.from(name), ...varint(frames),
    ...varint(84), ...varint(1), ...varint(frames - 1), ...varint(84), ...varint(1),
    ...varint(frames), 0, 0, 0, 8,
  ]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32LE(crc32(body));
  return Buffer.concat([body, crc]);
}

// The frame the canvas `element` (a puppeteer handle) shows once it stands still: screenshots
// 100 ms apart until two show the same frame. A finished flight's canvas holds its last frame,
// but a browser may show it late, or not yet repainted where the page moved or scrolled it just
// before. Null when a screenshot is not whole blocks or no two agree within 3 s.
async function steadyFrame(element) {
  let last = null;
  for (let i = 0; i < 30; ++i) {
    if (i > 0) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    const rgb = frameOfBlocks(decodePng(Buffer.from(await element.screenshot({ type: 'png' }))));
    if (rgb && last && rgb.equals(last)) {
      return rgb;
    }
    last = rgb;
  }
  return null;
}

module.exports = {
  makeRecord, steadyFrame,
  decodePng, encodePng, nativeFrame, replayFrames, crc32, classify, differingBlocks, frameOfBlocks,
  kSize,
};

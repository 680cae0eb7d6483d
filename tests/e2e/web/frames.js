// Pixels for the page's browser tests: PNG screenshots decoded, and the native capture's frames.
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

// The frame that the native flyover-capture draws as image `image` of the flight (counted from
// 1) for `elapsedMs`, over the detail file `detail`, as RGB top row first.
function nativeFrame(capture, detail, image, elapsedMs) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'flyover-native-'));
  try {
    const out = path.join(dir, 'frame.raw');
    execFileSync(capture, [
      '--detail', detail, '--skip', String(image - 1), '--frames', '1', '--interval', '21',
      '--start', String(elapsedMs - 21), '--jobs', '1', '--raw', out,
    ], { stdio: ['ignore', 'ignore', 'inherit'] });
    const words = fs.readFileSync(out);
    const rgb = Buffer.alloc(kSize * kSize * 3);
    for (let row = 0; row < kSize; ++row) {
      // Word r * 256 + c is column c of row r counted from the bottom; bytes are B, G, R, x.
      const source = (kSize - 1 - row) * kSize * 4;
      for (let column = 0; column < kSize; ++column) {
        const at = source + column * 4;
        const to = (row * kSize + column) * 3;
        rgb[to] = words[at + 2];
        rgb[to + 1] = words[at + 1];
        rgb[to + 2] = words[at];
      }
    }
    return rgb;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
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

module.exports = { decodePng, nativeFrame, classify, kSize };

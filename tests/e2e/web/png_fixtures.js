// Small PNGs made byte by byte, of every colour type, bit depth and filter, interlaced or not,
// with or without transparency, and damaged in the ways a decoder must notice: for
// picture_test.js to hold the page's PNG decoder to libpng's (flyover-detail --from).
'use strict';
const zlib = require('node:zlib');

// Samples a pixel for each colour type: grey, -, RGB, palette index, grey and alpha, -, RGBA.
const kChannels = [1, 0, 3, 1, 2, 0, 4];
const kPasses = [[0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4], [0, 2, 2, 4],
  [1, 0, 2, 2], [0, 1, 1, 2]];

function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), Buffer.from(data)]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(body.length - 4);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(zlib.crc32(body));
  return Buffer.concat([length, body, crc]);
}

function paeth(a, b, c) {
  const p = a + b - c;
  const [pa, pb, pc] = [Math.abs(p - a), Math.abs(p - b), Math.abs(p - c)];
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// One scanline's bytes, `filter` applied against `above` (the previous line of its pass).
function filtered(line, above, filter, step) {
  const out = Buffer.alloc(line.length + 1);
  out[0] = filter;
  for (let i = 0; i < line.length; ++i) {
    const a = i >= step ? line[i - step] : 0;
    const b = above[i];
    const c = i >= step ? above[i - step] : 0;
    const predicted = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
    out[i + 1] = (line[i] - predicted) & 0xff;
  }
  return out;
}

// The image data (before compression) of a `width` x `height` picture of colour type `type`
// and bit depth `depth` whose sample `c` at (x, y) is sample(x, y, c); the rows' filters cycle
// through None, Sub, Up, Average and Paeth.
function imageData(width, height, type, depth, interlaced, sample) {
  const channels = kChannels[type];
  const step = Math.max(1, (channels * depth) >> 3);
  const rows = [];
  for (const [x0, y0, xStep, yStep] of interlaced ? kPasses : [[0, 0, 1, 1]]) {
    const count = Math.ceil(Math.max(0, width - x0) / xStep);
    let above = Buffer.alloc(Math.ceil((count * channels * depth) / 8));
    for (let y = y0; y < height && count > 0; y += yStep) {
      const line = Buffer.alloc(above.length);
      for (let n = 0; n < count; ++n) {
        for (let c = 0; c < channels; ++c) {
          const v = sample(x0 + n * xStep, y, c);
          const i = n * channels + c;
          if (depth === 16) {
            line.writeUInt16BE(v, 2 * i);
          } else if (depth === 8) {
            line[i] = v;
          } else {
            line[(i * depth) >> 3] |= v << (8 - depth - ((i * depth) & 7));
          }
        }
      }
      rows.push(filtered(line, above, rows.length % 5, step));
      above = line;
    }
  }
  return Buffer.concat(rows);
}

// A PNG file. `chunks` (the list of [type, data] between IHDR and IEND, default just IDAT) and
// `data` (the zlib stream, default the image's) let a test put in or damage any part.
function makePng({ width = 23, height = 19, type, depth, interlaced = false, sample,
  before = [], data, chunks }) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([depth, type, 0, 0, interlaced ? 1 : 0], 8);
  const stream = data ||
    zlib.deflateSync(imageData(width, height, type, depth, interlaced, sample));
  const list = chunks ? chunks(stream) : [...before, ['IDAT', stream]];
  return Buffer.concat([Buffer.from('89504e470d0a1a0a', 'hex'), chunk('IHDR', header),
    ...list.map(([name, body]) => chunk(name, body)), chunk('IEND', [])]);
}

// A sample that changes in x, y and channel, within `depth` bits.
const varied = (depth) => (x, y, c) => ((x * 7 + y * 13 + c * 5) * (depth === 16 ? 2731 : 29) +
  x * y) % (2 ** depth);

module.exports = { makePng, imageData, varied, chunk };

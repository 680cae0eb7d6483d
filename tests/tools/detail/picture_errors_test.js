// flyover-detail --from refuses a truncated, damaged or oversized picture of each format with one
// line on standard error that says why, exit code 2 and no detail image written; the pictures
// are made at test time by ImageMagick and then cut, damaged or given another size in their
// header. Run: node picture_errors_test.js <flyover-detail> [emulator and its arguments]
'use strict';
const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const { chunk, makePng, varied } = require('../../e2e/web/png_fixtures.js');

const [tool, ...emulator] = process.argv.slice(2);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'flyover-detail-errors-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));

// A 64x48 picture of the format `name` ends with, made by ImageMagick's convert.
function convert(name, ...args) {
  const file = path.join(scratch, name);
  execFileSync('convert', ['-size', '64x48', '-seed', '3', 'plasma:fractal', ...args, file]);
  return fs.readFileSync(file);
}

const cut = (bytes) => bytes.subarray(0, Math.floor(bytes.length * 0.6));
const flipped = (bytes, at) => {
  const copy = Buffer.from(bytes);
  copy[at] ^= 0x55;
  return copy;
};
// `bytes` with `value` written over them at `at` by `write` (a Buffer method's name).
const patched = (bytes, write, value, at) => {
  const copy = Buffer.from(bytes);
  copy[write](value, at);
  return copy;
};

const png = convert('p.png');
const jpeg = convert('p.jpg', '-quality', '80');
const lossless = convert('l.webp', '-define', 'webp:lossless=true');
const lossy = convert('y.webp', '-quality', '70');
const gif = convert('p.gif');
const large = (width, height) => makePng({ width, height, type: 0, depth: 8, data: Buffer.alloc(9) });
const idatCheck = png.indexOf('IDAT') + 4 + png.readUInt32BE(png.indexOf('IDAT') - 4);
// The width of the first frame header (start of frame 0 or 2), 5 bytes after its length.
const sofWidth = jpeg.findIndex((b, i) => b === 0xff && (jpeg[i + 1] & 0xfd) === 0xc0) + 7;
// A lossless WebP's size: 14 bits of width - 1 and 14 of height - 1, after the signature byte.
const vp8lSize = (width, height) => patched(lossless, 'writeUInt32LE',
    ((lossless.readUInt32LE(21) & 0xf0000000) | (width - 1) | ((height - 1) << 14)) >>> 0, 21);

// name, the file's bytes, what the line says after "flyover-detail: 'NAME': ".
const refused = [
  ['truncated PNG', cut(png), 'this PNG could not be decoded: the file ends early'],
  ['PNG whose IDAT fails its check', flipped(png, idatCheck),
    'this PNG could not be decoded: IDAT: CRC error'],
  ['PNG with bytes past its zlib stream', makePng({ type: 0, depth: 8, sample: varied(8),
    chunks: (data) => [['IDAT', Buffer.concat([data, Buffer.alloc(4)])]] }),
  'this PNG could not be decoded: IDAT: Extra compressed data'],
  ['PNG with a palette after its image data', makePng({ type: 2, depth: 8, sample: varied(8),
    chunks: (data) => [['IDAT', data], ['PLTE', [1, 2, 3]]] }),
  'this PNG could not be decoded: PLTE: out of place'],
  ['PNG with a chunk before its header', Buffer.concat([png.subarray(0, 8), chunk('tEXt', 'a\0b'),
    png.subarray(8)]), 'this PNG could not be decoded: its first chunk is not the header'],
  ['PNG 16,385 pixels wide', large(16385, 16), 'a 16,385x16 PNG is too large to decode safely ' +
      '(at most 16,384 pixels a side and 40 megapixels)'],
  ['PNG of 40,000,001 pixels', large(8000, 5001), 'a 8,000x5,001 PNG is too large to decode'],
  ['PNG 15 pixels high', large(16, 15), 'a 16x15 PNG is too small to make terrain from ' +
      '(at least 16x16)'],
  ['truncated JPEG', cut(jpeg), 'this JPEG could not be decoded: Premature end of JPEG file'],
  ['JPEG 16,385 pixels wide', patched(jpeg, 'writeUInt16BE', 16385, sofWidth),
    'a 16,385x48 JPEG is too large to decode'],
  ['truncated lossless WebP', cut(lossless),
    'this WebP could not be decoded: its size is not the one its header gives'],
  ['truncated lossy WebP', cut(lossy),
    'this WebP could not be decoded: its size is not the one its header gives'],
  ['lossless WebP of 16,383x2,500', vp8lSize(16383, 2500),
    'a 16,383x2,500 WebP is too large to decode'],
  ['truncated GIF', cut(gif), 'this GIF could not be decoded: '],
  ['GIF 16,385 pixels wide', patched(gif, 'writeUInt16LE', 16385, 6),
    'a 16,385x48 GIF is too large to decode'],
];

// Runs the tool on `bytes` put in the file `name`; its exit code, standard error and whether it
// wrote the detail image.
function run(name, bytes) {
  const input = path.join(scratch, name);
  const output = path.join(scratch, 'out.raw');
  fs.writeFileSync(input, bytes);
  fs.rmSync(output, { force: true });
  const [command, ...args] = [...emulator, tool, '--from', input, output];
  const result = spawnSync(command, args, { encoding: 'utf8' });
  return { status: result.status, stderr: result.stderr, wrote: fs.existsSync(output) };
}

test('the intact pictures are read', () => {
  for (const [name, bytes] of [['p.png', png], ['p.jpg', jpeg], ['l.webp', lossless],
    ['y.webp', lossy], ['p.gif', gif]]) {
    const result = run(name, bytes);
    assert.equal(result.status, 0, `${name}: ${result.stderr}`);
    assert.ok(result.wrote, name);
  }
});

test('damaged, truncated and oversized pictures are refused with one line', () => {
  for (const [name, bytes, said] of refused) {
    const file = `${name.replace(/[^a-z0-9]+/gi, '-')}.bin`;
    const result = run(file, bytes);
    assert.equal(result.status, 2, `${name}: exit code (${result.stderr})`);
    assert.ok(result.stderr.startsWith(`flyover-detail: '${path.join(scratch, file)}': ${said}`),
        `${name}: ${result.stderr}`);
    assert.equal(result.stderr.split('\n').length, 2, `${name}: one line (${result.stderr})`);
    assert.ok(!result.wrote, `${name}: a detail image was written`);
  }
});

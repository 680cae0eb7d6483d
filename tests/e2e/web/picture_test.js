// Pictures dropped on the page in the system's Chromium or Firefox (FLYOVER_BROWSER) make the very
// detail bytes `flyover-detail --from` makes of them, in every format and kind of PNG; damaged,
// truncated and unusable pictures are refused with the line that says why. The pictures are made
// with ImageMagick at test time. Run: FLYOVER_SITE=<built site> FLYOVER_DETAIL=<native
// flyover-detail> [FLYOVER_BROWSER=firefox] node --test picture_test.js
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const zlib = require('node:zlib');

const { browserName, catchSaves, launch, serve } = require('../../harness/site.js');
const { makePng, varied } = require('./png_fixtures.js');

const siteDir = path.resolve(process.env.FLYOVER_SITE || '');
const detailTool = process.env.FLYOVER_DETAIL;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'flyover-picture-test-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A picture in the scratch directory made by ImageMagick's convert from `args`; `name` may start
// with the format to write ("gif87:old.gif").
function convert(name, ...args) {
  const [format, base] = name.includes(':') ? name.split(':') : [null, name];
  const file = path.join(scratch, base);
  execFileSync('convert', [...args, format ? `${format}:${file}` : file]);
  return file;
}

function scratchFile(name, bytes) {
  const file = path.join(scratch, name);
  fs.writeFileSync(file, bytes);
  return file;
}

// The first `fraction` of a file, as a download cut short leaves it.
const cut = (file, fraction) => scratchFile(`cut-${path.basename(file)}`,
    fs.readFileSync(file).subarray(0, Math.floor(fs.statSync(file).size * fraction)));

// A JPEG with an EXIF segment that says it is to be shown turned a quarter (orientation 6).
function withExifTurn(file) {
  const jpeg = fs.readFileSync(file);
  const tiff = Buffer.from('4d4d002a00000008000101120003000000010006000000000000', 'hex');
  const body = Buffer.concat([Buffer.from('Exif\0\0', 'binary'), tiff]);
  const length = Buffer.alloc(2);
  length.writeUInt16BE(body.length + 2);
  return scratchFile('turned.jpg', Buffer.concat([jpeg.subarray(0, 2), Buffer.from([0xff, 0xe1]),
    length, body, jpeg.subarray(2)]));
}

// A 300x200 picture with colour, detail at every scale and no symmetry; ImageMagick's PNGs carry
// gamma and chromaticity chunks, which the page must not let the browser apply.
const base = convert('base.png', '-size', '300x200', '-seed', '7', 'plasma:fractal');
const translucent = ['-alpha', 'set', '-channel', 'A', '-fx', '(i+j)/(w+h)', '+channel'];

// name, the picture: each must fit to the bytes flyover-detail --from makes of it.
const accepted = [
  ['RGB PNG', base],
  ['PNG with alpha', convert('alpha.png', base, ...translucent)],
  ['palette PNG', convert('palette.png', base, '-colors', '60', '-define', 'png:color-type=3')],
  ['grey and alpha PNG', convert('grey-alpha.png', base, '-colorspace', 'gray', ...translucent,
    '-define', 'png:color-type=4')],
  ['interlaced PNG', convert('interlaced.png', base, '-interlace', 'PNG')],
  // Samples that are not 257 times a byte, so that keeping the high byte and rounding differ.
  ['16-bit PNG', convert('deep.png', base, '-depth', '16', '-evaluate', 'add', '0.3%')],
  ['large PNG', convert('large.png', base, '-resize', '1700x900!')],
  ['GIF', convert('base.gif', base, '-colors', '64')],
  ['GIF87a', convert('gif87:old.gif', base, '-colors', '64')],
  ['lossless WebP', convert('lossless.webp', base, '-define', 'webp:lossless=true')],
  ['lossless WebP with alpha', convert('alpha.webp', base, ...translucent,
    '-define', 'webp:lossless=true')],
  ['lossy WebP', convert('lossy.webp', base, '-quality', '75')],
  ['JPEG, 4:2:0', convert('base.jpg', base, '-sampling-factor', '4:2:0', '-quality', '85')],
  ['progressive JPEG', convert('progressive.jpg', base, '-interlace', 'JPEG')],
];
const picture = (name) => accepted.find(([entry]) => entry === name)[1];
accepted.push(['JPEG with an EXIF turn', withExifTurn(picture('JPEG, 4:2:0'))]);

// PNGs made here, each with its own name.
const made = (name, spec) => scratchFile(`${name}.png`, makePng(spec));
const palette = Buffer.from(Array.from({ length: 27 }, (_, i) => (i * 37) % 256));
const rgb8 = { type: 2, depth: 8, sample: varied(8) };
// Every colour type and bit depth, each filter, Adam7 passes cut short by odd sizes, tRNS keys
// (16-bit ones equal in the high byte only to some pixels, out-of-range ones), palette indices
// past the palette and the tRNS entries, split image data, unreadable colour chunks.
accepted.push(...[
  ['1-bit grey', { type: 0, depth: 1, sample: varied(1), before: [['tRNS', [0, 3]]] }],
  ['2-bit grey, interlaced', { width: 17, height: 21, type: 0, depth: 2, interlaced: true,
    sample: varied(2), before: [['tRNS', [0, 2]]] }],
  ['4-bit grey', { type: 0, depth: 4, sample: varied(4),
    before: [['gAMA', [0, 0, 0, 1]], ['iCCP', [1, 2, 3]], ['sRGB', [9]]] }],
  ['16-bit grey with tRNS', { type: 0, depth: 16, sample: (x, y) => (x % 3) * 0x1234 + (y & 1),
    before: [['tRNS', [0x12, 0x34]]] }],
  ['RGB with tRNS', { ...rgb8, before: [['tRNS', [0, 5, 0, 5, 0, 5]]] }],
  ['16-bit RGB with tRNS, interlaced', { type: 2, depth: 16, interlaced: true,
    sample: (x, y, c) => ((x + c) % 2) * 0x4321 + (y & 1),
    before: [['tRNS', [0x43, 0x21, 0x43, 0x21, 0x43, 0x21]]] }],
  ['2-bit palette, interlaced', { width: 31, height: 16, type: 3, depth: 2, interlaced: true,
    sample: varied(2), before: [['PLTE', palette.subarray(0, 9)], ['tRNS', [10, 200]]] }],
  ['4-bit palette past its end', { type: 3, depth: 4, sample: varied(4),
    before: [['PLTE', palette], ['tRNS', [0, 128, 255, 7]]] }],
  ['16-bit grey and alpha, interlaced', { width: 16, height: 16, type: 4, depth: 16,
    interlaced: true, sample: varied(16) }],
  ['16-bit RGBA', { type: 6, depth: 16, sample: varied(16) }],
  ['RGBA, interlaced', { width: 40, height: 33, type: 6, depth: 8, interlaced: true,
    sample: varied(8) }],
  ['image data in 1-byte chunks', { ...rgb8,
    chunks: (data) => Array.from(data, (_, i) => ['IDAT', data.subarray(i, i + 1)]) }],
].map(([name, spec], i) => [`${name} PNG`, made(`made-${i}`, spec)]));

// name, the picture, what the status line says.
const refused = [
  ['truncated JPEG', cut(picture('JPEG, 4:2:0'), 0.6),
    /this JPEG could not be decoded: it is damaged/],
  ['truncated WebP', cut(picture('lossy WebP'), 0.6),
    /this WebP could not be decoded: it is damaged/],
  ['truncated GIF', cut(picture('GIF'), 0.6), /this GIF could not be decoded: it is damaged/],
  ['SVG', scratchFile('drawing.svg', '<svg xmlns="http://www.w3.org/2000/svg" width="64" ' +
      'height="64"><rect width="64" height="32" fill="#fff"/></svg>'),
  /SVG pictures cannot be used: they have no fixed pixels/],
  ['HEIC', scratchFile('photo.heic', Buffer.concat([Buffer.from('00000018667479706865696300000000' +
      '6d69663168656963', 'hex'), Buffer.alloc(200)])), /HEIC, HEIF and AVIF pictures cannot be/],
  ['CMYK JPEG', convert('cmyk.jpg', base, '-colorspace', 'CMYK'), /JPEG pictures in CMYK cannot/],
  ['truncated PNG', cut(base, 0.6), /this PNG could not be decoded: it is cut short/],
];

// Headers alone, with nothing behind them: past 40 megapixels though within 16,384 pixels a side
// each is refused by its size, read the way round its format stores it; at exactly 40
// megapixels it is decoded, and found to hold no image.
const le16 = (n) => Buffer.from([n & 0xff, n >> 8]);
const be16 = (n) => Buffer.from([n >> 8, n & 0xff]);
const gifHeader = (width, height) => Buffer.concat([Buffer.from('GIF89a', 'latin1'), le16(width),
  le16(height), Buffer.from([0, 0, 0, 0x3b])]);
// A baseline JPEG's start of image, frame header (height first) for three components, and end.
const jpegHeader = (width, height) => Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xc0, 0, 17,
  8]), be16(height), be16(width), Buffer.from([3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1]),
Buffer.from([0xff, 0xd9])]);
const tooLarge = (type) => new RegExp(`: a 8,000×6,000 ${type} is too large to decode safely ` +
    '\\(at most 16,384 pixels a side and 40 megapixels\\)');
refused.push(
  ['PNG of 48 megapixels', scratchFile('wide.png', makePng({ width: 8000, height: 6000, type: 0,
    depth: 8, data: zlib.deflateSync(Buffer.alloc(1)) })), tooLarge('PNG')],
  ['GIF of 48 megapixels', scratchFile('wide.gif', gifHeader(8000, 6000)), tooLarge('GIF')],
  ['JPEG of 48 megapixels', scratchFile('wide.jpg', jpegHeader(8000, 6000)), tooLarge('JPEG')],
  ['GIF of 40 megapixels', scratchFile('empty.gif', gifHeader(8000, 5000)),
    /: this GIF could not be decoded; /],
);

// PNGs that libpng refuses, made here: the page must refuse them as well.
const damaged = Buffer.from(fs.readFileSync(base));
damaged[damaged.length >> 1] ^= 1;
refused.push(['PNG failing a check', scratchFile('damaged.png', damaged), /fails its check/]);
const again = (data) => Buffer.concat([data, Buffer.alloc(8)]);
refused.push(...[
  ['bytes after the zlib stream', { ...rgb8, chunks: (data) => [['IDAT', again(data)]] },
    /damaged or cut short/],
  ['a zlib stream cut short', { ...rgb8, chunks: (data) => [['IDAT', data.subarray(0, -1)]] },
    /damaged or cut short/],
  ['a wrong zlib check', { ...rgb8, chunks: (data) => [['IDAT',
    Buffer.concat([data.subarray(0, -1), Buffer.from([~data.at(-1)])])]] }, /damaged or cut short/],
  // 64 MiB of image data for 16x16 pixels: stopped once past the image's size.
  ['more image data than its size', { ...rgb8, width: 16, height: 16,
    data: zlib.deflateSync(Buffer.alloc(64 << 20), { level: 9 }) },
  /more image data than its size/],
  ['a row filter past Paeth', { ...rgb8, data: zlib.deflateSync(Buffer.alloc(19 * 70, 5)) },
    /unknown filter/],
  ['image data split by a chunk', { ...rgb8,
    chunks: (data) => [['IDAT', data.subarray(0, 9)], ['tEXt', 'a\0b'],
      ['IDAT', data.subarray(9)]] }, /split by other chunks/],
  ['tRNS with alpha', { type: 6, depth: 8, sample: varied(8),
    before: [['tRNS', [0, 0, 0, 0, 0, 0]]] }, /transparency is misplaced or invalid/],
  ['tRNS after the image data', { type: 0, depth: 8, sample: varied(8),
    chunks: (data) => [['IDAT', data], ['tRNS', [0, 1]]] }, /transparency is misplaced/],
  ['a palette in grey', { type: 0, depth: 8, sample: varied(8), before: [['PLTE', palette]] },
    /palette is misplaced or invalid/],
  ['a tRNS longer than the palette', { type: 3, depth: 4, sample: varied(4),
    before: [['PLTE', palette.subarray(0, 9)], ['tRNS', [1, 2, 3, 4]]] },
    /transparency is misplaced or invalid/],
  ['an unknown critical chunk', { ...rgb8, before: [['ABCD', [1]]] }, /does not know \(ABCD\)/],
  ['a 3-bit header', { type: 0, depth: 3, sample: varied(2) }, /header is invalid/],
].map(([name, spec, why], i) => [`PNG with ${name}`, made(`bad-${i}`, spec),
  new RegExp(`this PNG could not be decoded: .*${why.source}`)]));

// The pictures a browser decodes to other pixels than libwebp: the count of bytes that differ is
// reported, not held to 0. Firefox keeps translucent WebP pixels premultiplied, losing low bits.
// Every PNG is decoded by the page itself and must match in every browser.
const inexact = { firefox: ['lossless WebP with alpha'] };

// The detail image flyover-detail --from makes of `file`.
function fittedByTool(file) {
  const out = path.join(scratch, 'fitted.raw');
  execFileSync(detailTool, ['--from', file, out]);
  return fs.readFileSync(out);
}

test('pictures fit to the same bytes as flyover-detail --from; bad ones are refused', async (t) => {
  const site = await serve(siteDir);
  const browser = await launch();
  const errors = [];
  try {
    const page = await browser.newPage();
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(site.url);
    await page.waitForFunction(() => window.flyover && window.flyover.starts === 1);
    // "Save detail image" hands its file to the test instead.
    await catchSaves(page);
    const status = () => page.$eval('#state', (e) => e.textContent);
    const pick = async (file) => (await page.$('#detail')).uploadFile(file);

    // Each picture's width and height as stored, as ImageMagick reads them.
    const sizes = execFileSync('identify', ['-ping', '-format', '%w %h\n',
      ...accepted.map(([, file]) => file)], { encoding: 'utf8' }).trim().split('\n')
        .map((line) => line.split(' ').map((n) => Number(n).toLocaleString('en-US')).join('×'));
    let starts = 1;
    const differences = [];
    for (const [i, [name, file]] of accepted.entries()) {
      await pick(file);
      ++starts;
      await page.waitForFunction((n) => window.flyover.starts === n, { timeout: 60000 }, starts)
          .catch(async () => assert.fail(`${name} was not flown: ${await status()}`));
      assert.match(await status(), new RegExp(`${path.basename(file)}: a ${sizes[i]} ` +
          '(PNG|GIF|WebP|JPEG), fitted as terrain'), name);
      await page.evaluate(() => { window.saved = null; });
      await page.click('#save-detail');
      await page.waitForFunction(() => window.saved);
      const flown = Buffer.from(await page.evaluate(() => window.saved.bytes));
      const expected = fittedByTool(file);
      let differing = 0;
      for (let i = 0; i < expected.length; ++i) {
        differing += flown[i] !== expected[i];
      }
      differences.push(`${name} ${differing}`);
    }
    t.diagnostic(`${browserName}: detail bytes of 65,536 that differ from flyover-detail --from: ` +
        differences.join(', '));
    for (const entry of differences) {
      const [name, count] = [entry.replace(/ \d+$/, ''), Number(entry.match(/\d+$/)[0])];
      if (!(inexact[browserName] || []).includes(name)) {
        assert.equal(count, 0, `${name}: detail bytes that differ from flyover-detail --from`);
      }
    }

    for (const [name, file, said] of refused) {
      await pick(file);
      const line = new RegExp(`${path.basename(file)}: .*; the flight goes on`);
      for (let i = 0; i < 200 && !line.test(await status()); ++i) {
        await sleep(50);
      }
      assert.match(await status(), said, name);
      assert.equal(await page.evaluate(() => window.flyover.starts), starts, `${name} was flown`);
      assert.throws(() => execFileSync(detailTool, ['--from', file, path.join(scratch, 'x.raw')],
          { stdio: 'pipe' }), (error) => error.status === 2, `flyover-detail took the ${name}`);
    }
    assert.deepEqual(errors, [], 'errors in the page');
  } finally {
    await browser.close();
    await site.close();
  }
});

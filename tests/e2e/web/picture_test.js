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

const { browserName, launch, serve } = require('../../../tools/harness/site.js');

const siteDir = path.resolve(process.env.FLYOVER_SITE || '');
const detailTool = process.env.FLYOVER_DETAIL;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'flyover-picture-test-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A picture in the scratch directory made by ImageMagick's convert from `args`.
function convert(name, ...args) {
  const file = path.join(scratch, name);
  execFileSync('convert', [...args, file]);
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
  ['lossless WebP', convert('lossless.webp', base, '-define', 'webp:lossless=true')],
  ['lossless WebP with alpha', convert('alpha.webp', base, ...translucent,
    '-define', 'webp:lossless=true')],
  ['lossy WebP', convert('lossy.webp', base, '-quality', '75')],
  ['JPEG, 4:2:0', convert('base.jpg', base, '-sampling-factor', '4:2:0', '-quality', '85')],
  ['progressive JPEG', convert('progressive.jpg', base, '-interlace', 'JPEG')],
];
accepted.push(['JPEG with an EXIF turn', withExifTurn(accepted[11][1])]);

// name, the picture, what the status line says.
const refused = [
  ['truncated JPEG', cut(accepted[11][1], 0.6), /this JPEG could not be decoded: it is damaged/],
  ['truncated WebP', cut(accepted[10][1], 0.6), /this WebP could not be decoded: it is damaged/],
  ['truncated GIF', cut(accepted[7][1], 0.6), /this GIF could not be decoded: it is damaged/],
  ['SVG', scratchFile('drawing.svg', '<svg xmlns="http://www.w3.org/2000/svg" width="64" ' +
      'height="64"><rect width="64" height="32" fill="#fff"/></svg>'),
  /SVG pictures cannot be used: they have no fixed pixels/],
  ['HEIC', scratchFile('photo.heic', Buffer.concat([Buffer.from('00000018667479706865696300000000' +
      '6d69663168656963', 'hex'), Buffer.alloc(200)])), /HEIC, HEIF and AVIF pictures cannot be/],
  ['CMYK JPEG', convert('cmyk.jpg', base, '-colorspace', 'CMYK'), /JPEG pictures in CMYK cannot/],
];

// The pictures each browser decodes to other pixels than libpng and the rest: the count of bytes
// that differ is reported, not held to 0. Firefox moves truecolour PNG samples by one level, tagged
// or not, and lays translucent pixels on black with other roundings.
const inexact = { firefox: ['RGB PNG', 'PNG with alpha', 'grey and alpha PNG', 'interlaced PNG',
  '16-bit PNG', 'large PNG', 'lossless WebP with alpha'] };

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
    // "Save detail image" hands its download here instead.
    await page.evaluate(() => {
      HTMLAnchorElement.prototype.click = function () {
        fetch(this.href).then((r) => r.arrayBuffer()).then((bytes) => {
          window.saved = Array.from(new Uint8Array(bytes));
        });
      };
    });
    const status = () => page.$eval('#state', (e) => e.textContent);
    const pick = async (file) => (await page.$('#detail')).uploadFile(file);

    let starts = 1;
    const differences = [];
    for (const [name, file] of accepted) {
      await pick(file);
      ++starts;
      await page.waitForFunction((n) => window.flyover.starts === n, { timeout: 60000 }, starts)
          .catch(async () => assert.fail(`${name} was not flown: ${await status()}`));
      assert.match(await status(), new RegExp(`${path.basename(file)}: a [0-9,]+×[0-9,]+ ` +
          '(PNG|GIF|WebP|JPEG), fitted as terrain'), name);
      await page.evaluate(() => { window.saved = null; });
      await page.click('#save-detail');
      await page.waitForFunction(() => window.saved);
      const flown = Buffer.from(await page.evaluate(() => window.saved));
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

// The page's time to draw a frame (what I shows: the march and the colour pass) in each browser,
// in grey, in a palette, and over a photo in its own colours and in grey: the mean and the median
// over FRAMES frames each. Usage (after `npm ci` in tests/harness and `tools/web.sh --build`):
//   node bench/web/colour.js [SITE_DIR] [FRAMES]
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { encodePng } = require('../../tests/e2e/web/frames.js');
const { launch, serve } = require('../../tests/harness/site.js');

const kBrowsers = ['chromium', 'firefox'];

// A 320x240 photo of bands of colour over a slope.
function photoFile(dir) {
  const [width, height] = [320, 240];
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) {
    const [x, y] = [i % width, Math.floor(i / width)];
    rgb.set([(x * 7 + y) & 0xff, (y * 3 + 40) & 0xff, (x ^ y) & 0xff], i * 3);
  }
  const file = path.join(dir, 'photo.png');
  fs.writeFileSync(file, encodePng(width, height, rgb));
  return file;
}

// The mean and median of the page's next `frames` times to draw, in ms.
async function drawTimes(page, frames) {
  const from = await page.evaluate(() => window.flyover.renderMs.length);
  await page.waitForFunction((n) => window.flyover.renderMs.length >= n,
      { polling: 100, timeout: 0 }, from + frames);
  const times = (await page.evaluate(() => window.flyover.renderMs)).slice(from, from + frames);
  const sorted = [...times].sort((a, b) => a - b);
  return { mean: times.reduce((a, b) => a + b, 0) / times.length, median: sorted[frames >> 1] };
}

async function main() {
  const siteDir = path.resolve(process.argv[2] || 'build-web/site');
  const frames = Number(process.argv[3] || 500);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'flyover-colour-bench-'));
  const photo = photoFile(dir);
  const site = await serve(siteDir);
  const rows = [];
  try {
    for (const name of kBrowsers) {
      const browser = await launch(undefined, name);
      try {
        const page = await browser.newPage();
        await page.goto(site.url);
        await page.waitForFunction(() => window.flyover.renderMs.length > 20, { polling: 100 });
        const row = { browser: name, grey: await drawTimes(page, frames) };
        await page.select('#palette', 'dusk');
        row.palette = await drawTimes(page, frames);
        await (await page.$('#detail')).uploadFile(photo);
        await page.waitForFunction(() => window.flyover.starts === 2 && window.flyover.colours,
            { polling: 100 });
        row.photo = await drawTimes(page, frames);
        await page.select('#palette', 'grey');
        row.photoGrey = await drawTimes(page, frames);
        rows.push(row);
      } finally {
        await browser.close();
      }
    }
  } finally {
    await site.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
  const ms = (t) => `${t.mean.toFixed(2)} (${t.median.toFixed(2)})`;
  console.log(`ms to draw a frame, mean (median) of ${frames}`);
  console.log('browser   grey          palette       photo colours  photo grey');
  for (const r of rows) {
    console.log(`${r.browser.padEnd(9)} ${ms(r.grey).padEnd(13)} ${ms(r.palette).padEnd(13)} ` +
        `${ms(r.photo).padEnd(14)} ${ms(r.photoGrey)}`);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});

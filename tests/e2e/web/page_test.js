// The flight's web page in the system's Chromium: pixels, pace, Escape, the detail image and a
// clean console. Run: FLYOVER_SITE=<built site> FLYOVER_CAPTURE=<native flyover-capture>
// node --test page_test.js
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const { classify, decodePng, nativeFrame, kSize } = require('./frames.js');
const { launch, serve } = require('../../../tools/harness/site.js');

const siteDir = path.resolve(process.env.FLYOVER_SITE || '');
const capture = process.env.FLYOVER_CAPTURE;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A copy of the built site, with `detail` as its pic.raw (null: none at all).
function siteWith(detail) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'flyover-site-'));
  for (const name of fs.readdirSync(siteDir)) {
    if (name !== 'pic.raw') {
      fs.copyFileSync(path.join(siteDir, name), path.join(dir, name));
    }
  }
  if (detail) {
    fs.writeFileSync(path.join(dir, 'pic.raw'), detail);
  }
  return dir;
}

// Opens the page of `dir` in a fresh browser; `run(page, tools)` does the checks, and the console
// must stay free of errors throughout.
async function withPage(dir, run) {
  const site = await serve(dir);
  const browser = await launch();
  const errors = [];
  try {
    const page = await browser.newPage();
    page.on('console', (message) => {
      // A site without pic.raw answers its fetch with 404, which the browser logs.
      const missingDetail = !fs.existsSync(path.join(dir, 'pic.raw')) &&
          (message.location().url || '').endsWith('/pic.raw');
      if (message.type() === 'error' && !missingDetail) {
        errors.push(`${message.text()} (${message.location().url})`);
      }
    });
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(site.url);
    const canvas = await page.$('#flight');
    const tools = {
      async pixels() {
        const png = decodePng(Buffer.from(await canvas.screenshot({ type: 'png' })));
        assert.equal(png.width, kSize);
        assert.equal(png.height, kSize);
        return png.rgb;
      },
      flight: () => page.evaluate(() => JSON.parse(JSON.stringify(window.flyover))),
      async waitFor(predicate, what) {
        for (let i = 0; i < 200; ++i) {
          if (predicate(await tools.flight())) {
            return;
          }
          await sleep(50);
        }
        assert.fail(`timed out waiting for ${what}`);
      },
      // Holds Escape until the flight reports its end; returns the last frame it presented.
      async escape() {
        await page.keyboard.down('Escape');
        await tools.waitFor((f) => f.ended, 'the flight to end');
        await page.keyboard.up('Escape');
        const frames = (await tools.flight()).frames;
        return frames[frames.length - 1];
      },
    };
    await run(page, tools);
    assert.deepEqual(errors, [], 'errors in the page console');
  } finally {
    await browser.close();
    await site.close();
  }
}

// The canvas after Escape must be the native frame the page says it presented.
function assertNativeFrame(rgb, detailFile, last) {
  assert.ok(last.presentedImage > 0, 'a rendered image was presented');
  const expected = nativeFrame(capture, detailFile, last.presentedImage, last.presentedElapsedMs);
  let differing = 0;
  for (let i = 0; i < expected.length; i += 3) {
    differing += expected.compare(rgb, i, i + 3, i, i + 3) !== 0 ? 1 : 0;
  }
  assert.equal(differing, 0, `pixels that differ from the native frame ${last.presentedImage} ` +
      `at ${last.presentedElapsedMs} ms`);
}

test('the shipped terrain: sky and grey, paced like the programs, Escape, native pixels', async () => {
  await withPage(siteDir, async (page, tools) => {
    await tools.waitFor((f) => f.frames.length > 10, 'frames');
    const first = await tools.pixels();
    await sleep(200);
    const second = await tools.pixels();
    for (const counts of [classify(first), classify(second)]) {
      assert.equal(counts.other, 0, 'pixels neither sky nor grey');
      assert.ok(counts.ground > 1000, 'some ground');
    }
    assert.ok(!first.equals(second), 'the picture moves');

    // Over two seconds every frame begins more than 20 ms after the one before, and frames come
    // as often as that allows when a frame takes less than 21 ms.
    const before = (await tools.flight()).frames.length;
    await sleep(2000);
    const frames = (await tools.flight()).frames.slice(before - 1);
    const gaps = frames.slice(1).map((f, i) => (f.tick - frames[i].tick) >>> 0);
    assert.ok(Math.min(...gaps) > 20, `a frame began ${Math.min(...gaps)} ms after the last`);
    const span = (frames[frames.length - 1].tick - frames[0].tick) >>> 0;
    const rate = (1000 * gaps.length) / span;
    assert.ok(rate > 44 && rate <= 1000 / 21 + 0.01, `${rate.toFixed(1)} frames a second`);

    const last = await tools.escape();
    const still = await tools.pixels();
    await sleep(300);
    assert.deepEqual(await tools.pixels(), still, 'the canvas changes after Escape');
    assert.match(await page.$eval('#state', (e) => e.textContent), /ended.*[Rr]eload/);
    assertNativeFrame(still, path.join(siteDir, 'pic.raw'), last);
  });
});

test('no pic.raw: the flat plane of the all-zero image; a picked file restarts over it', async () => {
  const dir = siteWith(null);
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'flyover-detail-'));
  try {
    const zeros = path.join(scratch, 'zeros.raw');
    fs.writeFileSync(zeros, Buffer.alloc(0));
    // A short file: its 3,000 bytes are the first rows, the rest of the image stays zero.
    const picked = path.join(scratch, 'short.raw');
    fs.writeFileSync(picked, Buffer.from(Array.from({ length: 3000 }, (_, i) => (i * 37) & 0xff)));

    await withPage(dir, async (page, tools) => {
      await tools.waitFor((f) => f.frames.length > 5, 'frames');
      const flat = classify(await tools.pixels());
      assert.equal(flat.other, 0);
      assert.ok(flat.ground > 1000);
      assert.equal(flat.greys.size, 1, 'one grey level on the flat plane');
      const flatLast = await tools.escape();
      assertNativeFrame(await tools.pixels(), zeros, flatLast);

      // The file control restarts the flight from its first frame, after Escape too.
      const input = await page.$('#detail');
      await input.uploadFile(picked);
      await tools.waitFor((f) => f.starts === 2 && f.frames.length > 5, 'the restarted flight');
      const restarted = (await tools.flight()).frames;
      assert.equal(restarted[0].presentedImage, 0, 'the restart begins with its first frame');
      // Escape counts with the focus on a control too.
      await page.focus('#scale');
      const last = await tools.escape();
      assertNativeFrame(await tools.pixels(), picked, last);
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
    fs.rmSync(scratch, { recursive: true, force: true });
  }
});

// The flight's web page in the system's Chromium or Firefox (FLYOVER_BROWSER): pixels against the
// native capture, the pace, sleeping between frames and while hidden, Escape, Stop and Fly again,
// restarts by file, pictures fitted as terrain, and a clean console.
// Run: FLYOVER_SITE=<built site> FLYOVER_CAPTURE=<native flyover-capture>
// FLYOVER_DETAIL=<native flyover-detail> [FLYOVER_BROWSER=firefox] node --test page_test.js
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const {
  classify, decodePng, differingBlocks, encodePng, frameOfBlocks, nativeFrame, kSize,
} = require('./frames.js');
const { catchSaves, launch, serve } = require('../../harness/site.js');

const siteDir = path.resolve(process.env.FLYOVER_SITE || '');
const capture = process.env.FLYOVER_CAPTURE;
const detailTool = process.env.FLYOVER_DETAIL;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'flyover-page-test-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));

// A file in the scratch directory.
function scratchFile(name, bytes) {
  const file = path.join(scratch, name);
  fs.writeFileSync(file, bytes);
  return file;
}

// A 3,000-byte detail file: its bytes are the first rows, the rest of the image stays zero.
const shortFile = scratchFile('short.raw',
    Buffer.from(Array.from({ length: 3000 }, (_, i) => (i * 37) & 0xff)));

// A copy of the built site, with `detail` as its pic.raw (null: none at all) and the files of
// `extra` ({ name: bytes }) added or replaced.
function siteWith(detail, extra = {}) {
  const dir = fs.mkdtempSync(path.join(scratch, 'site-'));
  for (const name of fs.readdirSync(siteDir)) {
    if (name !== 'pic.raw') {
      fs.copyFileSync(path.join(siteDir, name), path.join(dir, name));
    }
  }
  if (detail) {
    fs.writeFileSync(path.join(dir, 'pic.raw'), detail);
  }
  for (const [name, bytes] of Object.entries(extra)) {
    fs.writeFileSync(path.join(dir, name), bytes);
  }
  return dir;
}

// Opens the page of `dir` in a fresh browser; `run(page, tools)` does the checks, and the console
// must stay free of errors throughout. `options.viewport` sizes the page; `options.before(site)`
// runs before the page is opened; `options.wait` false opens it without waiting for frames.
async function withPage(dir, run, options = {}) {
  const site = await serve(dir);
  const browser = await launch(options.viewport);
  const errors = [];
  try {
    const page = await browser.newPage();
    page.on('console', (message) => {
      // A site without pic.raw answers its fetch with 404, which the browser logs.
      const missingDetail = !fs.existsSync(path.join(dir, 'pic.raw')) &&
          /pic\.raw|404/.test(`${message.location()?.url || ''} ${message.text()}`);
      if (message.type() === 'error' && !missingDetail) {
        errors.push(`${message.text()} (${message.location()?.url})`);
      }
    });
    page.on('pageerror', (error) => errors.push(error.message));
    const held = options.before ? options.before(site) : null;
    await page.goto(site.url);
    const canvas = await page.$('#flight');
    const tools = {
      browser,
      held,
      url: site.url,
      // The frame the canvas shows, each of its pixels a block of whole screen pixels.
      async pixels() {
        const png = decodePng(Buffer.from(await canvas.screenshot({ type: 'png' })));
        const rgb = frameOfBlocks(png);
        assert.ok(rgb, `a ${png.width}x${png.height} canvas that is not whole blocks of pixels`);
        return rgb;
      },
      flight: () => page.evaluate(() => JSON.parse(JSON.stringify(window.flyover))),
      status: () => page.$eval('#state', (e) => e.textContent),
      async waitFor(predicate, what) {
        for (let i = 0; i < 300; ++i) {
          if (predicate(await tools.flight())) {
            return;
          }
          await sleep(50);
        }
        assert.fail(`timed out waiting for ${what}`);
      },
      // Waits for flight number `starts` to have drawn a few frames.
      flying: (starts) => tools.waitFor((f) => f.starts === starts && f.frames.length > 5,
          `flight ${starts}`),
      // Holds Escape until the flight reports its end; returns the last frame it presented.
      async escape() {
        await page.keyboard.down('Escape');
        await tools.waitFor((f) => f.ended, 'the flight to end');
        await page.keyboard.up('Escape');
        return tools.lastFrame();
      },
      async lastFrame() {
        const frames = (await tools.flight()).frames;
        return frames[frames.length - 1];
      },
      async pick(file) {
        const input = await page.$('#detail');
        await input.uploadFile(file);
      },
    };
    if (options.wait !== false) {
      await tools.flying(1);
    }
    await run(page, tools);
    assert.deepEqual(errors, [], 'errors in the page console');
  } finally {
    await browser.close();
    await site.close();
  }
}

// How many pixels of `rgb` (256x256, top row first) differ from the native frame the page says
// it presented.
const nativeFrames = new Map();
function differingPixels(rgb, detailFile, last) {
  assert.ok(last.presentedImage > 0, 'a rendered image was presented');
  const key = `${detailFile} ${last.presentedImage} ${last.presentedElapsedMs}`;
  if (!nativeFrames.has(key)) {
    nativeFrames.set(key,
        nativeFrame(capture, detailFile, last.presentedImage, last.presentedElapsedMs));
  }
  return differingBlocks(rgb, nativeFrames.get(key), 1);
}

function assertNativeFrame(rgb, detailFile, last) {
  assert.equal(differingPixels(rgb, detailFile, last), 0, `pixels that differ from the native ` +
      `frame ${last.presentedImage} at ${last.presentedElapsedMs} ms`);
}

// Gaps between the start ticks of consecutive frames.
const gapsOf = (frames) => frames.slice(1).map((f, i) => (f.tick - frames[i].tick) >>> 0);
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

// `frames` of a steady flight: every one begins more than 20 ms after the one before and most
// exactly 21 ms after it (a late timer now and then moves the mean, a steady lateness the
// median), and the worker wakes once a frame: a second chain of timers doubles that.
function assertPaced(frames, what) {
  const gaps = gapsOf(frames);
  assert.ok(gaps.length >= 20, `${what}: only ${gaps.length} frames`);
  assert.ok(Math.min(...gaps) > 20,
      `${what}: a frame began ${Math.min(...gaps)} ms after the last`);
  assert.equal(median(gaps), 21, `${what}: frames ${gaps.join(',')} ms apart`);
  const wakes = frames.slice(1).map((f) => f.wakes);
  assert.equal(median(wakes), 1, `${what}: woke ${wakes.join(',')} times a frame`);
}

// The frames flown over the next `ms` milliseconds, with the one before them.
async function framesOver(tools, ms) {
  const before = (await tools.flight()).frames.length;
  await sleep(ms);
  return (await tools.flight()).frames.slice(before - 1);
}

test('the shipped terrain: paced like the programs, asleep between frames and while hidden, ' +
    'even from the start', async () => {
  await withPage(siteDir, async (page, tools) => {
    const first = await tools.pixels();
    await sleep(200);
    const second = await tools.pixels();
    for (const counts of [classify(first), classify(second)]) {
      assert.equal(counts.other, 0, 'pixels neither sky nor grey');
      assert.ok(counts.ground > 1000, 'some ground');
    }
    assert.ok(!first.equals(second), 'the picture moves');
    assert.match(await tools.status(), /pic\.raw: 65,536 bytes: a whole detail image\.$/);

    // Over three seconds frames come as often as the pace allows; the worker does not spin.
    const frames = await framesOver(tools, 3000);
    assertPaced(frames, 'the shipped terrain');
    const span = (frames[frames.length - 1].tick - frames[0].tick) >>> 0;
    const rate = (1000 * (frames.length - 1)) / span;
    assert.ok(rate > 40 && rate <= 1000 / 21 + 0.01, `${rate.toFixed(1)} frames a second`);

    // Hidden behind another tab: no frame at all; shown again, the flight goes on at the elapsed
    // time of that moment, without making up the frames it missed.
    const other = await tools.browser.newPage();
    await other.bringToFront();
    await sleep(300);
    const hiddenFrom = (await tools.flight()).frames.length;
    await sleep(700);
    assert.equal((await tools.flight()).frames.length, hiddenFrom, 'frames while hidden');
    await page.bringToFront();
    await tools.waitFor((f) => f.frames.length > hiddenFrom + 3, 'frames after showing');
    const all = (await tools.flight()).frames;
    const startTick = all[0].tick - all[1].presentedElapsedMs;
    for (let i = 1; i < all.length; ++i) {
      assert.equal(all[i].presentedElapsedMs, (all[i - 1].tick - startTick) | 0,
          'each image drawn for the tick its frame began at');
    }
    const pause = (all[hiddenFrom].tick - all[hiddenFrom - 1].tick) >>> 0;
    assert.ok(pause >= 700, `the flight went on ${pause} ms after it was hidden`);
    assert.ok(all[hiddenFrom].wakes <= 3, `woke ${all[hiddenFrom].wakes} times while hidden`);
    await other.close();

    // Opened in a tab behind this one: it starts its flight but draws nothing until shown.
    const behind = await tools.browser.newPage();
    await page.bringToFront();
    await behind.goto(tools.url);
    assert.equal(await behind.evaluate(() => document.visibilityState), 'hidden');
    // NOTE: a hidden page runs no animation frames, puppeteer's default way to poll.
    await behind.waitForFunction(() => window.flyover.starts === 1, { polling: 50 });
    await sleep(500);
    assert.equal(await behind.evaluate(() => window.flyover.frames.length), 0,
        'frames drawn in a background tab');
    await behind.bringToFront();
    await behind.waitForFunction(() => window.flyover.frames.length > 3);
    await behind.close();
    await page.bringToFront();

    const last = await tools.escape();
    const still = await tools.pixels();
    await sleep(300);
    assert.deepEqual(await tools.pixels(), still, 'the canvas changes after Escape');
    assert.match(await tools.status(), /ended.*Fly again/);
    assertNativeFrame(still, path.join(siteDir, 'pic.raw'), last);

    // From the shipped terrain to a short file: nothing of the old image stays past its end.
    await tools.pick(shortFile);
    await tools.flying(2);
    assert.equal((await tools.flight()).frames[0].presentedImage, 0, 'begins at its first frame');
    assert.match(await tools.status(), /short\.raw: 3,000 bytes: the rest is zeros/);
    // Escape counts with the focus on a control too.
    await page.focus('#scale');
    const shortLast = await tools.escape();
    assertNativeFrame(await tools.pixels(), shortFile, shortLast);
  });
});

test('no pic.raw: the built-in terrain; Stop, Fly again, a tap, the same file picked twice, saves',
    async () => {
  await withPage(siteWith(null), async (page, tools) => {
    assert.match(await tools.status(), /built-in terrain: there is no pic\.raw/);
    // The saves: the pic.raw flown, and the frame shown as a PNG of its 256x256 pixels.
    await catchSaves(page);
    const save = async (button) => {
      await page.evaluate(() => { window.saved = null; });
      await page.click(button);
      await page.waitForFunction(() => window.saved);
      return page.evaluate(() => window.saved);
    };

    // The built-in terrain is the shipped pic.raw, flown and saved.
    const shipped = path.join(siteDir, 'pic.raw');
    await page.click('#stop');
    await tools.waitFor((f) => f.ended, 'Stop to end the flight');
    assertNativeFrame(await tools.pixels(), shipped, await tools.lastFrame());
    const builtIn = await save('#save-detail');
    assert.ok(Buffer.from(builtIn.bytes).equals(fs.readFileSync(shipped)), 'the saved built-in');
    assert.equal(await page.$eval('#stop', (e) => e.textContent), 'Fly again');
    await page.click('#stop');
    await tools.flying(2);
    // A tap on the canvas stops the flight and the next one starts it again.
    await page.click('#flight');
    await tools.waitFor((f) => f.ended, 'a tap to end the flight');
    await page.click('#flight');
    await tools.flying(3);

    // Visibility toggled quickly, and Fly pressed twice at once: still one chain of timers.
    await page.evaluate(() => {
      for (const hidden of [true, false, true, false]) {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
        document.dispatchEvent(new Event('visibilitychange'));
      }
      delete document.hidden;
    });
    assertPaced(await framesOver(tools, 1000), 'after visibility toggled quickly');
    await page.click('#stop');
    await tools.waitFor((f) => f.ended, 'Stop to end the flight');
    await page.$eval('#stop', (fly) => {
      fly.click();
      fly.click();
    });
    await tools.waitFor((f) => f.starts > 3 && f.frames.length > 5, 'Fly pressed twice');
    assertPaced(await framesOver(tools, 1000), 'after Fly pressed twice');

    let starts = (await tools.flight()).starts;
    await tools.pick(shortFile);
    await tools.flying(++starts);
    await tools.escape();
    await tools.pick(shortFile);
    await tools.flying(++starts);
    const last = await tools.escape();
    const shown = await tools.pixels();
    assertNativeFrame(shown, shortFile, last);
    const detail = await save('#save-detail');
    assert.equal(detail.name, 'pic.raw');
    const flown = Buffer.alloc(kSize * kSize);
    fs.readFileSync(shortFile).copy(flown);
    assert.ok(Buffer.from(detail.bytes).equals(flown), 'the saved pic.raw: the short file padded');
    const frame = decodePng(Buffer.from((await save('#save-frame')).bytes));
    assert.equal(frame.width, kSize);
    assert.equal(frame.height, kSize);
    assert.ok(frame.rgb.equals(shown), 'the saved frame is the one shown');
  });
});

test('Escape held while the page loses focus does not end the next flight', async () => {
  await withPage(siteDir, async (page, tools) => {
    await page.keyboard.down('Escape');
    await tools.waitFor((f) => f.ended, 'the flight to end');
    // The focus goes elsewhere and Escape is released there: this page sees no keyup.
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    const other = await tools.browser.newPage();
    await other.bringToFront();
    await other.keyboard.down('Escape');
    await other.keyboard.up('Escape');
    await page.bringToFront();
    await other.close();
    await tools.pick(shortFile);
    await tools.flying(2);
    await sleep(200);
    assert.equal((await tools.flight()).ended, false, 'the new flight ended by itself');
    // puppeteer still counts Escape as held on this page.
    await page.keyboard.up('Escape');
  });
});

test('a file picked before pic.raw has arrived is the one flown', async () => {
  let release = null;
  await withPage(siteDir, async (page, tools) => {
    // A tap before the first flight has started does nothing.
    await page.click('#flight');
    await tools.pick(shortFile);
    await sleep(300);
    release();
    await tools.waitFor((f) => f.starts >= 2 && f.frames.length > 5, 'the flights');
    await sleep(300);
    assert.equal((await tools.flight()).starts, 2, 'pic.raw and the file picked');
    assert.match(await tools.status(), /short\.raw/);
    const last = await tools.escape();
    assertNativeFrame(await tools.pixels(), shortFile, last);
  }, { wait: false, before: (site) => { release = site.hold('pic.raw'); } });
});

test('a module that does not load is said so, not left loading', async () => {
  const dir = siteWith(fs.readFileSync(path.join(siteDir, 'pic.raw')), {
    'flyover-web.js': "throw new Error('a module that does not load');\n",
  });
  await withPage(dir, async (page, tools) => {
    await tools.waitFor((f) => f.failed, 'the failure');
    assert.match(await tools.status(), /WebAssembly module did not load/);
  }, {
    wait: false,
    // page.js late, so that the worker has failed before the page listens to it.
    before: (site) => { setTimeout(site.hold('page.js'), 1000); },
  });
});

test('the tick stays an unsigned 32-bit count past 2^31 ms', async () => {
  // The worker's clock, moved on to 400 ms before the tick reaches 2^31.
  const shim = "'use strict';\nconst now = performance.now.bind(performance);\n" +
      'const offset = 2 ** 31 - 400 - now();\nperformance.now = () => now() + offset;\n' +
      "importScripts('flight-worker-real.js');\n";
  const dir = siteWith(fs.readFileSync(path.join(siteDir, 'pic.raw')), {
    'flight-worker-real.js': fs.readFileSync(path.join(siteDir, 'flight-worker.js')),
    'flight-worker.js': shim,
  });
  await withPage(dir, async (page, tools) => {
    await tools.waitFor((f) => f.frames.length > 0 && f.frames[f.frames.length - 1].tick > 2 ** 31 + 200,
        'the tick past 2^31');
    const frames = (await tools.flight()).frames;
    for (const f of frames) {
      assert.ok(Number.isInteger(f.tick) && f.tick >= 2 ** 31 - 400 && f.tick < 2 ** 32,
          `tick ${f.tick}`);
    }
    const gaps = frames.slice(1).map((f, i) => f.tick - frames[i].tick);
    assert.ok(Math.min(...gaps) > 20, `a gap of ${Math.min(...gaps)} ms`);
    const last = await tools.escape();
    assertNativeFrame(await tools.pixels(), path.join(siteDir, 'pic.raw'), last);
  });
});

test('pictures become terrain as flyover-detail --from fits them; bad ones leave the flight be',
    async () => {
  // A 256x256 grey picture needs no scaling, so its grey bytes are exactly the picture's.
  const grey = Buffer.from(Array.from({ length: kSize * kSize }, (_, i) => {
    const [row, column] = [Math.floor(i / kSize), i % kSize];
    return (row * 3 + Math.round(40 * Math.sin(column / 9))) & 0xff;
  }));
  const rgb = Buffer.alloc(grey.length * 3);
  grey.forEach((v, i) => rgb.fill(v, i * 3, i * 3 + 3));
  const picture = scratchFile('ridges.png', encodePng(kSize, kSize, rgb));
  const greyFile = scratchFile('ridges.grey', grey);
  const fitted = path.join(scratch, 'ridges.raw');
  execFileSync(detailTool, ['--from', greyFile, fitted]);

  const tiny = scratchFile('dot.png', encodePng(1, 1, Buffer.from([200, 100, 50])));
  const corrupt = encodePng(64, 64, Buffer.alloc(64 * 64 * 3, 90));
  corrupt.fill(0x55, 41, corrupt.length - 12);  // the compressed pixels overwritten
  const broken = scratchFile('broken.png', corrupt);
  // A header that claims 30000 x 30000 pixels, with nothing behind it.
  const huge = encodePng(16, 16, Buffer.alloc(16 * 16 * 3));
  huge.writeUInt32BE(30000, 16);
  huge.writeUInt32BE(30000, 20);
  const hugeFile = scratchFile('huge.png', huge);
  // Raw files of each length that reads differently, and what the status line says of each.
  const raw = [
    [3000000, /long-3000000\.raw: 3,000,000 bytes: the first 65,536 used\.$/],
    [65537, /long-65537\.raw: 65,537 bytes: the first 65,536 used\.$/],
    [65536, /long-65536\.raw: 65,536 bytes: a whole detail image\.$/],
    [1, /long-1\.raw: 1 byte: the rest is zeros\.$/],
    [0, /long-0\.raw: an empty file: all zeros\.$/],
  ].map(([length, said]) => [scratchFile(`long-${length}.raw`, Buffer.alloc(length, 7)), said]);

  await withPage(siteDir, async (page, tools) => {
    await tools.pick(picture);
    await tools.flying(2);
    assert.match(await tools.status(), /ridges\.png: a 256×256 PNG, fitted as terrain/);
    // A picture flies in its own colours (colour_test.js); in grey, its detail image's frames.
    await page.select('#palette', 'grey');
    const inColour = (await tools.flight()).frames.length;
    await tools.waitFor((f) => f.frames.length > inColour + 3, 'frames in grey');
    const fittedLast = await tools.escape();
    assertNativeFrame(await tools.pixels(), fitted, fittedLast);

    let starts = 2;
    for (const [file, said] of raw) {
      await tools.pick(file);
      await tools.flying(++starts);
      assert.match(await tools.status(), said);
    }

    for (const [file, said] of [
      [tiny, /dot\.png: a 1×1 PNG is too small .*; the flight goes on/],
      [broken, /broken\.png: this PNG could not be decoded.*; the flight goes on/],
      [hugeFile, /huge\.png: a 30,000×30,000 PNG is too large to decode safely .*; the flight goes on/],
    ]) {
      const before = (await tools.flight()).frames.length;
      await tools.pick(file);
      for (let i = 0; i < 100 && !said.test(await tools.status()); ++i) {
        await sleep(50);
      }
      assert.match(await tools.status(), said);
      await tools.waitFor((f) => f.frames.length > before + 5, 'the flight going on');
      assert.equal((await tools.flight()).starts, starts, `${file} restarted the flight`);
    }
  });
});

test('opened as a file, or without OffscreenCanvas, the page says what it needs', async () => {
  const site = await serve(siteDir);
  const browser = await launch();
  try {
    const errors = [];
    const open = async (url, prepare) => {
      const page = await browser.newPage();
      page.on('pageerror', (error) => errors.push(error.message));
      if (prepare) {
        await page.evaluateOnNewDocument(prepare);
      }
      await page.goto(url);
      await sleep(300);
      return page.$eval('#state', (e) => e.textContent);
    };
    assert.match(await open(`file://${path.join(siteDir, 'index.html')}`),
        /served.*tools\/web\.sh/);
    assert.match(await open(site.url, () => { delete window.OffscreenCanvas; }),
        /browser from the last few years.*OffscreenCanvas/);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    await site.close();
  }
});

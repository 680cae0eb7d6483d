// The page in colour, in the system's Chromium or Firefox (FLYOVER_BROWSER): each built-in
// terrain chosen and each palette, frame for frame as flyover-capture --terrain --palette draws
// them; a dropped photo in its own colours as flyover-detail --colour-map-out and
// flyover-capture --colour-map make them, and in grey; a shared link's palette; and the time to
// draw a frame with and without colour.
// Run: FLYOVER_SITE=<built site> FLYOVER_CAPTURE=<native flyover-capture>
// FLYOVER_DETAIL=<native flyover-detail> [FLYOVER_BROWSER=firefox] node --test colour_test.js
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const {
  differingBlocks, encodePng, nativeFrame, steadyFrame,
} = require('./frames.js');
const { launch, serve } = require('../../harness/site.js');

const siteDir = path.resolve(process.env.FLYOVER_SITE || '');
const capture = process.env.FLYOVER_CAPTURE;
const detailTool = process.env.FLYOVER_DETAIL;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'flyover-colour-test-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));

// The built-in terrains and the palette each suits, as flyover-capture's help lists them.
const builtins = execFileSync(capture, ['--help'], { encoding: 'utf8' })
    .split('\n').map((line) => line.match(/^ {2}([a-z0-9-]+) .*\(([a-z]+)\)$/))
    .filter(Boolean).map(([, name, palette]) => ({ name, palette }));

// Opens the site's page of a fresh browser at `hash`; `run(tools)` does the checks, and the
// console must stay free of errors.
async function withPage(run, hash = '') {
  const site = await serve(siteDir);
  const browser = await launch();
  const errors = [];
  try {
    const page = await browser.newPage();
    page.on('console', (message) => {
      if (message.type() === 'error') {
        errors.push(`${message.text()} (${message.location()?.url})`);
      }
    });
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(site.url + hash);
    const tools = {
      page,
      flight: () => page.evaluate(() => JSON.parse(JSON.stringify(window.flyover))),
      // Waits for `predicate(arg)` to hold in the page; generous, as a busy two-core machine
      // may draw the page slowly.
      waitFor: (predicate, arg) => page.waitForFunction(predicate,
          { polling: 50, timeout: 60000 }, arg),
      flying: (starts) => tools.waitFor((n) => window.flyover.starts === n &&
          window.flyover.frames.length > 5, starts),
      // Waits for `count` more frames than the flight has presented so far.
      async frames(count) {
        const from = (await tools.flight()).frames.length;
        await tools.waitFor((n) => window.flyover.frames.length >= n, from + count);
      },
      // Holds Escape until the flight ends: its last frame, and the canvas's pixels.
      async escape() {
        await page.keyboard.down('Escape');
        await tools.waitFor(() => window.flyover.ended);
        await page.keyboard.up('Escape');
        const rgb = await steadyFrame(await page.$('#flight'));
        assert.ok(rgb, 'a canvas that is not whole blocks of pixels, or not standing still');
        return { frame: (await tools.flight()).frames.at(-1), rgb };
      },
      // Chooses the built-in terrain `name` in the terrain chooser, then scrolls back to the
      // flight.
      async chooseTerrain(name) {
        await page.click('#terrain-chooser summary');
        await page.click(`button[data-terrain="${name}"]`);
        // NOTE: the click may scroll the flight out of view, and Firefox then need not repaint
        // the worker's canvas: scrolled back once its flight has ended, it can show black. So
        // the page is scrolled back at once, and painted twice, before the new flight is read.
        await page.evaluate(() => new Promise((resolve) => {
          window.scrollTo(0, 0);
          requestAnimationFrame(() => requestAnimationFrame(resolve));
        }));
      },
      // The mean time to draw a frame over the next `count` frames, in ms.
      async drawMs(count) {
        const from = (await tools.flight()).renderMs.length;
        await tools.frames(count);
        const times = (await tools.flight()).renderMs.slice(from);
        return times.reduce((a, b) => a + b, 0) / times.length;
      },
    };
    await tools.flying(1);
    await run(tools);
    assert.deepEqual(errors, [], 'errors in the page console');
  } finally {
    await browser.close();
    await site.close();
  }
}

// The page's last frame `shown` against the native one flown as the capture's `args` say.
function assertNativeFrame(shown, args, what) {
  const { presentedImage, presentedElapsedMs } = shown.frame;
  assert.ok(presentedImage > 0, `${what}: no drawn image presented`);
  const native = nativeFrame(capture, args, presentedImage, presentedElapsedMs);
  const colours = new Set();
  for (let at = 0; at < shown.rgb.length && colours.size < 2; at += 3) {
    colours.add(shown.rgb.readUIntBE(at, 3));
  }
  assert.equal(differingBlocks(shown.rgb, native, 1), 0,
      `${what}: pixels differ from frame ${presentedImage} at ${presentedElapsedMs} ms` +
      (colours.size === 1 ? `; the canvas shows one colour, #${[...colours][0].toString(16)}` : ''));
}

const browserName = process.env.FLYOVER_BROWSER || 'chromium';

test('each built-in terrain flies from its start in its palette; a palette colours the shipped ' +
    'one from its next frame', { timeout: 400000 }, async (t) => {
  assert.ok(builtins.length > 1 && builtins[0].name === 'shipped', 'the built-in terrains');
  await withPage(async (tools) => {
    const { page } = tools;
    const first = await tools.flight();
    assert.equal(first.terrain, 'shipped');
    assert.equal(first.palette, 'grey');
    assert.equal(await page.$eval('#palette', (e) => e.value), 'grey');
    const options = await page.$$eval('#palette option', (list) => list.map((o) => o.value));
    assert.ok(options.length > 2 && options[0] === 'grey', `palettes ${options}`);
    const greyMs = await tools.drawMs(50);

    await page.select('#palette', 'dusk');
    await tools.frames(5);
    const paletteMs = await tools.drawMs(50);
    assertNativeFrame(await tools.escape(), ['--terrain', 'shipped', '--palette', 'dusk'],
        'the shipped terrain in dusk');
    t.diagnostic(`${browserName}: ${greyMs.toFixed(2)} ms a frame in grey, ` +
        `${paletteMs.toFixed(2)} ms in a palette`);

    // Every thumbnail loads once the chooser is opened.
    await page.click('#terrain-chooser summary');
    await page.waitForFunction(() => [...document.querySelectorAll('#terrains img')]
        .every((img) => img.complete && img.naturalWidth === 64), { timeout: 30000 });
    await page.click('#terrain-chooser summary');

    let starts = 1;
    for (const { name, palette } of builtins.slice(1)) {
      await tools.chooseTerrain(name);
      await tools.flying(++starts);
      const flown = await tools.flight();
      assert.equal(flown.frames[0].presentedImage, 0, `${name} begins at its first frame`);
      assert.deepEqual([flown.terrain, flown.palette], [name, palette]);
      assert.equal(await page.$eval('#palette', (e) => e.value), palette);
      assert.equal(await page.$eval('#terrain-name', (e) => e.textContent), name);
      assertNativeFrame(await tools.escape(), ['--terrain', name, '--palette', palette], name);
    }
  });
});

test('a photo flies in its own colours as flyover-detail and flyover-capture colour it, and in ' +
    'grey; a raw file has none', { timeout: 300000 }, async (t) => {
  // A photo of bands of colour over a slope, smaller than the map so that it is stretched.
  const [width, height] = [90, 70];
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) {
    const [x, y] = [i % width, Math.floor(i / width)];
    rgb.set([(x * 23 + y * 3) & 0xff, (y * 9 + 40) & 0xff, (x * y) & 0xff], i * 3);
  }
  const photo = path.join(scratch, 'photo.png');
  fs.writeFileSync(photo, encodePng(width, height, rgb));
  const detail = path.join(scratch, 'photo.raw');
  const colours = path.join(scratch, 'photo.rgb');
  execFileSync(detailTool, ['--from', photo, '--colour-map-out', colours, detail]);
  const other = path.join(scratch, 'other.raw');
  fs.writeFileSync(other, Buffer.alloc(3000, 40));

  await withPage(async (tools) => {
    const { page } = tools;
    const greyMs = await tools.drawMs(50);
    const input = await page.$('#detail');
    await input.uploadFile(photo);
    await tools.flying(2);
    let flown = await tools.flight();
    assert.deepEqual([flown.terrain, flown.colours, flown.palette], [null, true, '']);
    assert.equal(await page.$eval('#palette', (e) => e.selectedOptions[0].textContent),
        'the picture\'s own');
    const mapMs = await tools.drawMs(50);
    t.diagnostic(`${browserName}: ${greyMs.toFixed(2)} ms a frame in grey, ` +
        `${mapMs.toFixed(2)} ms in a picture's colours`);
    assertNativeFrame(await tools.escape(), ['--detail', detail, '--colour-map', colours],
        'the photo in its colours');

    // Flown again it keeps its colours until grey is chosen.
    await page.click('#stop');
    await tools.flying(3);
    assert.equal((await tools.flight()).palette, '');
    await page.select('#palette', 'grey');
    await tools.frames(5);
    assertNativeFrame(await tools.escape(), detail, 'the photo in grey');

    // A raw file of another terrain has no colours of its own to offer.
    await input.uploadFile(other);
    await tools.flying(4);
    flown = await tools.flight();
    assert.deepEqual([flown.terrain, flown.colours, flown.palette], [null, false, 'grey']);
    assert.equal(await page.$('#palette option[value=""]'), null);
    assert.equal(await page.$eval('#terrain-name', (e) => e.textContent), 'a file of its own');
  });
});

test('a shared link of a built-in terrain replays over it in the palette shown; a palette not ' +
    'in the table is the terrain\'s own', { timeout: 300000 }, async () => {
  const { name } = builtins[1];
  let link = null;
  await withPage(async (tools) => {
    await tools.chooseTerrain(name);
    await tools.flying(2);
    await tools.page.select('#palette', 'ice');
    await tools.frames(20);
    await tools.page.click('#share');
    await tools.waitFor(() => window.flyover.link);
    link = (await tools.flight()).link;
  });
  assert.match(link, /#flight=[A-Za-z0-9_-]+&palette=ice$/);
  const hash = link.slice(link.indexOf('#'));
  for (const [shared, palette] of [[hash, 'ice'],
    [hash.replace('palette=ice', 'palette=Ice'), builtins[1].palette]]) {
    await withPage(async (tools) => {
      await tools.waitFor(() => window.flyover.ended);
      const flown = await tools.flight();
      assert.deepEqual([flown.replay, flown.terrain, flown.palette], [true, name, palette]);
      assertNativeFrame(await tools.escape(), ['--terrain', name, '--palette', palette],
          `the replay in ${palette}`);
    }, shared);
  }
});

// How the flight's web page starts in the system's Chromium or Firefox (FLYOVER_BROWSER): a file
// the server does not give as it should is named with what came back, and under reduced motion
// the page shows the flight's first image until Fly, remembering the choice, and a shared
// flight's first image likewise.
// Run: FLYOVER_SITE=<built site> FLYOVER_CAPTURE=<native flyover-capture>
// [FLYOVER_BROWSER=firefox] node --test start_test.js
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const { decodePng, kSize, makeRecord, nativeFrame } = require('./frames.js');
const { launch, serve } = require('../../harness/site.js');

const siteDir = path.resolve(process.env.FLYOVER_SITE || '');
const capture = process.env.FLYOVER_CAPTURE;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'flyover-start-test-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));

// A copy of the built site without the files named in `without`.
function siteWithout(...without) {
  const dir = fs.mkdtempSync(path.join(scratch, 'site-'));
  for (const name of fs.readdirSync(siteDir)) {
    if (!without.includes(name)) {
      fs.copyFileSync(path.join(siteDir, name), path.join(dir, name));
    }
  }
  return dir;
}

// Opens `dir` served with `serveOptions` in `browser`; returns the page, with no uncaught error
// allowed in it (Firefox reports a worker script it refused as one). Every site served is closed
// by closeSites, pass or fail.
const sites = [];
const closeSites = () => Promise.all(sites.splice(0).map((site) => site.close()));
async function open(browser, dir, serveOptions = {}) {
  const site = await serve(dir, serveOptions);
  sites.push(site);
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => {
    if (!/was blocked because of a disallowed MIME type/.test(error.message)) {
      errors.push(error.message);
    }
  });
  await page.goto(site.url);
  return {
    page,
    status: () => page.$eval('#state', (e) => e.textContent),
    flight: () => page.evaluate(() => JSON.parse(JSON.stringify(window.flyover))),
    async close() {
      await page.close();
      assert.deepEqual(errors, [], 'uncaught errors in the page');
    },
  };
}

// Waits until the page's status line matches `pattern`; fails with the last one seen.
async function statusMatches(visit, pattern) {
  for (let i = 0; i < 200; ++i) {
    if (pattern.test(await visit.status())) {
      return;
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.match(await visit.status(), pattern);
}

test('a file the server does not give as it should is named, with what came back', async () => {
  const cases = [
    [siteWithout('flyover-web.wasm'), {}, /flyover-web\.wasm could not be loaded: 404 Not Found/],
    [siteWithout('flyover-web.js'), {}, /flyover-web\.js could not be loaded: 404 Not Found/],
    [siteWithout('flight-worker.js'), {}, /flight-worker\.js could not be loaded: 404 Not Found/],
    [siteDir, { types: { 'flyover-web.js': 'image/png' } },
      /flyover-web\.js came as image\/png, not as JavaScript/],
    [siteDir, { types: { 'flight-worker.js': 'image/png' } },
      /flight-worker\.js came as image\/png, not as JavaScript/],
    [siteDir, { cut: ['flyover-web.js'] },
      /connection to the site was lost while loading flyover-web\.js/],
    [siteDir, { cut: ['flyover-web.wasm'] },
      /connection to the site was lost while loading flyover-web\.wasm/],
    // A host that answers a missing file with its own page, 200 and text/html.
    [siteWithout('flyover-web.wasm'), { types: { 'flyover-web.wasm': 'text/html' } },
      /flyover-web\.wasm is not a WebAssembly module .*came as text\/html/],
  ];
  const browser = await launch();
  try {
    for (const [dir, options, said] of cases) {
      if (options.types?.['flyover-web.wasm'] === 'text/html') {
        fs.writeFileSync(path.join(dir, 'flyover-web.wasm'), '<!DOCTYPE html><p>Not here</p>');
      }
      const visit = await open(browser, dir, options);
      await statusMatches(visit, said);
      assert.doesNotMatch(await visit.status(), /browser/, 'the browser blamed');
      assert.equal((await visit.flight()).failed, true);
      await visit.close();
    }
    // Served as text/plain the module still loads, from its bytes.
    const visit = await open(browser, siteDir, { types: { 'flyover-web.wasm': 'text/plain' } });
    await statusMatches(visit, /Flying over/);
    await visit.page.waitForFunction(() => window.flyover.frames.length > 5);
    await visit.close();
  } finally {
    await browser.close();
    await closeSites();
  }
});

test('a page script that does not load is named, with what came back', async () => {
  const cases = [
    [siteWithout('page.js'), {}, /page\.js could not be loaded: 404 Not Found/],
    [siteWithout('picture.js'), {}, /picture\.js could not be loaded: 404 Not Found/],
    [siteWithout('png-decode.js'), {}, /png-decode\.js could not be loaded: 404 Not Found/],
    [siteDir, { types: { 'picture.js': 'image/png' } },
      /picture\.js came as image\/png, not as JavaScript/],
  ];
  const browser = await launch();
  try {
    for (const [dir, options, said] of cases) {
      const visit = await open(browser, dir, options);
      await statusMatches(visit, said);
      assert.doesNotMatch(await visit.status(), /browser/, 'the browser blamed');
      // Nothing flies, even where page.js itself loaded.
      assert.notEqual(await visit.page.evaluate(() => window.flyover?.failed), false);
      assert.equal(await visit.page.evaluate(() => window.flyover?.starts ?? 0), 0);
      await visit.close();
    }
  } finally {
    await browser.close();
    await closeSites();
  }
});

test('reduced motion: the first image until Fly; Fly and Stop remembered', async () => {
  const browser = await launch(undefined, undefined, { reducedMotion: true });
  try {
    const visit = await open(browser, siteDir);
    const { page } = visit;
    await page.waitForFunction(() => window.flyover.ended);
    await statusMatches(visit, /reduced motion/);
    assert.equal(await page.$eval('#stop', (e) => e.textContent), 'Fly');
    // The flight's first drawn image, exactly, and nothing after it; at 1x a screen pixel is a
    // frame pixel.
    await page.select('#scale', '1');
    const shown = await page.$('#flight');
    const pixels = async () => {
      const png = decodePng(Buffer.from(await shown.screenshot({ type: 'png' })));
      assert.deepEqual([png.width, png.height], [kSize, kSize]);
      return png.rgb;
    };
    const still = await pixels();
    const frames = (await visit.flight()).frames;
    const last = frames[frames.length - 1];
    assert.equal(last.presentedImage, 1, 'the last frame presented the first image');
    const expected = nativeFrame(capture, path.join(siteDir, 'pic.raw'), 1,
        last.presentedElapsedMs);
    assert.ok(still.equals(expected), 'the first image as the native capture draws it');
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal((await visit.flight()).frames.length, frames.length, 'frames after the first');
    assert.ok((await pixels()).equals(still), 'the canvas changed');

    // Fly: the flight moves, and the next visit flies at once; Stop: the next visit is still.
    await page.click('#stop');
    await page.waitForFunction(() => window.flyover.starts === 2 && window.flyover.frames.length > 5);
    assert.equal((await visit.flight()).ended, false);
    await page.reload();
    await page.waitForFunction(() => window.flyover.starts === 1 && window.flyover.frames.length > 5);
    assert.equal((await visit.flight()).ended, false, 'Fly not remembered');
    await page.click('#stop');
    await page.waitForFunction(() => window.flyover.ended);
    await page.reload();
    await page.waitForFunction(() => window.flyover.ended);
    assert.equal((await visit.flight()).frames.at(-1).presentedImage, 1, 'Stop not remembered');

    // A shared flight opened then is shown still too, and Fly replays it to its end.
    const link = Buffer.from(makeRecord('shipped', 60)).toString('base64url');
    await page.evaluate((hash) => { location.hash = hash; }, `#flight=${link}`);
    await page.waitForFunction(() => window.flyover.replay && window.flyover.ended);
    let replayed = await visit.flight();
    assert.equal(replayed.frames.at(-1).presentedImage, 1, 'a shared flight not still');
    await statusMatches(visit, /^Replaying .*reduced motion: Fly starts the replay/);
    await page.click('#stop');
    await page.waitForFunction((starts) => window.flyover.starts === starts &&
        window.flyover.ended, { polling: 50, timeout: 60000 }, replayed.starts + 1);
    replayed = await visit.flight();
    assert.equal(replayed.replay, true);
    assert.equal(replayed.frames.at(-1).presentedImage, 60, 'Fly did not replay it to its end');
    await visit.close();
  } finally {
    await browser.close();
    await closeSites();
  }
});

// Steering the page's flight (FLYOVER_BROWSER): keys, a drag and a gamepad steer it, Automatic
// brings back the automatic flight's own frames, the saved record replays to the frames the page
// showed in flyover-capture --replay, in the page from a dropped file and from a Share link in a
// fresh browser, and bad links say why on one line while the automatic flight goes on.
// Run: FLYOVER_SITE=<built site> FLYOVER_CAPTURE=<native flyover-capture> node --test steer_test.js
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const {
  differingBlocks, makeRecord, nativeFrame, replayFrames, steadyFrame,
} = require('./frames.js');
const { browserName, catchSaves, launch, serve } = require('../../harness/site.js');

const siteDir = path.resolve(process.env.FLYOVER_SITE || '');
const capture = process.env.FLYOVER_CAPTURE;
const shipped = path.join(siteDir, 'pic.raw');
// Whether this flyover-capture replays records; where it does not, the page's replays are
// checked against the frames the page showed alone.
const captureReplays = /--replay/.test(execFileSync(capture, ['--help'], { encoding: 'utf8' }));

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'flyover-steer-test-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));

// A page of `browser` at `url`, with what the tests read from it; `errors` collects the console's.
async function openPage(browser, url, errors) {
  const page = await browser.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error') {
      errors.push(`${message.text()} (${message.location()?.url})`);
    }
  });
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  const flight = () => page.evaluate(() => JSON.parse(JSON.stringify(window.flyover)));
  const tools = {
    page,
    flight,
    async waitFor(predicate, what) {
      // Generous: a busy two-core machine may draw the page slowly.
      for (let i = 0; i < 600; ++i) {
        if (predicate(await flight())) {
          return;
        }
        await sleep(50);
      }
      assert.fail(`timed out waiting for ${what}`);
    },
    // The frame the ended flight's canvas shows, each of its pixels a block of whole screen
    // pixels.
    async pixels() {
      const rgb = await steadyFrame(await page.$('#flight'));
      assert.ok(rgb, 'a canvas that is not whole blocks of pixels, or not standing still');
      return rgb;
    },
    // Holds Escape until the flight ends; returns the last frame it presented and its pixels.
    async escape() {
      await page.keyboard.down('Escape');
      await tools.waitFor((f) => f.ended, 'the flight to end');
      await page.keyboard.up('Escape');
      const frames = (await flight()).frames;
      return { frame: frames[frames.length - 1], rgb: await tools.pixels() };
    },
    async hold(keys, ms) {
      for (const key of keys) {
        await page.keyboard.down(key);
      }
      await sleep(ms);
      for (const key of keys) {
        await page.keyboard.up(key);
      }
    },
    // The bytes the button `id` saves, and the name it saves them under.
    async save(id) {
      await page.evaluate(() => { window.saved = null; });
      await page.click(id);
      await page.waitForFunction(() => window.saved);
      return page.evaluate(() => window.saved);
    },
    note: () => page.$eval('#record', (e) => (e.hidden ? '' : e.textContent)),
  };
  await tools.waitFor((f) => f.starts >= 1 && f.frames.length > 5, 'the flight to start');
  await catchSaves(page);
  return tools;
}

// Runs `run(tools, browser, site)` on the built site's page in a fresh browser; its console must
// stay free of errors.
async function withPage(run, hash = '') {
  const site = await serve(siteDir);
  const browser = await launch();
  const errors = [];
  try {
    await run(await openPage(browser, site.url + hash, errors), browser, site, errors);
    assert.deepEqual(errors, [], 'errors in the page console');
  } finally {
    await browser.close();
    await site.close();
  }
}

// The elapsedMs of every drawn image a flight presented, in order.
const presentedTimes = (flight) => flight.frames.filter((f) => f.presentedImage > 0)
    .map((f) => f.presentedElapsedMs);

const assertSameFrame = (rgb, expected, what) => {
  assert.equal(differingBlocks(rgb, expected, 1), 0, `${what}: pixels differ`);
};

test('keys steer the flight; its saved record replays to the frames shown, dropped and shared',
    { timeout: 360000 }, () => withPage(async (tools, browser, site, errors) => {
  const { page } = tools;
  assert.equal((await tools.flight()).mode, 'automatic');
  await tools.hold(['ArrowLeft'], 800);
  await tools.waitFor((f) => f.mode === 'steered', 'the page to steer');
  assert.equal(await page.$eval('#mode', (e) => e.textContent), 'Steering');
  await tools.hold(['KeyW', 'PageUp'], 800);
  await page.keyboard.press('NumpadAdd');
  await tools.hold(['KeyD', 'KeyQ'], 600);
  const steered = await tools.escape();
  const flown = await tools.flight();

  const saved = await tools.save('#save-flight');
  assert.equal(saved.name, 'flyover.flight');
  const record = path.join(scratch, `${process.env.FLYOVER_BROWSER || 'chromium'}.flight`);
  fs.writeFileSync(record, Buffer.from(saved.bytes));
  assert.ok(saved.bytes.length < 1024, `${saved.bytes.length} bytes for a few seconds`);

  // Frame for frame as flyover-capture replays it: the last steered one here, one stopped early
  // below.
  const native = captureReplays ? replayFrames(capture, record) : null;
  if (native) {
    assert.equal(native.length, steered.frame.presentedImage, 'frames in the record');
    assertSameFrame(steered.rgb, native[native.length - 1], 'the last steered frame');
  }

  // The record picked as a file replays in the page: the same frames at the same times, up to
  // the last one shown, where it stops; a replay stopped early (last) shows the record's frame
  // there.
  const replayed = async (start) => {
    await tools.waitFor((f) => f.starts === start && f.ended, `replay ${start} to end`);
    const again = await tools.flight();
    assert.equal(again.replay, true);
    assert.equal(again.mode, 'replay');
    assert.deepEqual(presentedTimes(again), presentedTimes(flown), 'the frames\' elapsedMs');
    assertSameFrame(await tools.pixels(), steered.rgb, 'the replay\'s last frame');
  };
  const input = await page.$('#detail');
  await input.uploadFile(record);
  await replayed(2);
  // Share, from the replay's own record: the link, opened in the other browser with a fresh
  // profile, replays the same frames.
  await page.click('#share');
  await tools.waitFor((f) => f.link, 'the link');
  const { link } = await tools.flight();
  assert.match(link, /#flight=[A-Za-z0-9_-]+$/);
  const other = await launch(undefined, browserName === 'firefox' ? 'chromium' : 'firefox');
  try {
    const shared = await openPage(other, link, errors);
    await shared.waitFor((f) => f.ended, 'the shared replay to end');
    const { frames } = await shared.flight();
    assert.deepEqual(presentedTimes(await shared.flight()), presentedTimes(flown));
    assert.equal(frames[frames.length - 1].presentedImage, steered.frame.presentedImage);
    assertSameFrame(await shared.pixels(), steered.rgb, 'the shared replay\'s last frame');
    assert.match(await shared.page.$eval('#state', (e) => e.textContent), /replay has ended/);
  } finally {
    await other.close();
  }
  await input.uploadFile(record);
  await tools.waitFor((f) => f.starts === 3 && f.frames.length > 60, 'replay 3 under way');
  const stopped = await tools.escape();
  if (native) {
    assertSameFrame(stopped.rgb, native[stopped.frame.presentedImage - 1],
        'a replay stopped early');
  }
}));

test('a drag and a gamepad steer; Automatic and Space bring back the automatic flight\'s own ' +
    'frames; Space on a button presses it',
    { timeout: 240000 }, () => withPage(async (tools) => {
  const { page } = tools;
  const box = await (await page.$('#flight')).boundingBox();
  const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + box.width / 4, y - box.height / 4, { steps: 5 });
  await tools.waitFor((f) => f.mode === 'steered', 'the drag to steer');
  await sleep(500);
  await page.mouse.up();
  // The drag's release is no tap: the flight goes on.
  await sleep(300);
  assert.equal((await tools.flight()).ended, false, 'a drag stopped the flight');

  await page.click('#automatic');
  await tools.waitFor((f) => f.mode === 'automatic', 'Automatic to end the steering');
  // A gamepad's right stick, read at each frame once one is connected; then, the stick let go,
  // Space: the frames after it are the automatic flight's.
  await page.evaluate(() => {
    window.testPad = { connected: true, axes: [0, 0, 0, -0.9], buttons: [] };
    Object.defineProperty(navigator, 'getGamepads', { value: () => [window.testPad] });
    window.dispatchEvent(new Event('gamepadconnected'));
  });
  await tools.waitFor((f) => f.mode === 'steered', 'the gamepad to steer');
  // The page reads the pad at each frame it is told of: a few frames on, the stick let go has
  // reached the flight. Space goes to the page, not to the Automatic button clicked before.
  await page.evaluate(() => { window.testPad.axes = [0, 0, 0, 0]; });
  const letGo = (await tools.flight()).frames.at(-1).presentedImage;
  await tools.waitFor((f) => f.frames.at(-1).presentedImage > letGo + 3, 'the stick let go');
  await page.evaluate(() => document.activeElement?.blur());
  await page.keyboard.press(' ');
  await tools.waitFor((f) => f.mode === 'automatic', 'Space to end the steering');
  const before = (await tools.flight()).frames.at(-1).presentedImage;
  await tools.waitFor((f) => f.frames.at(-1).presentedImage > before + 10, 'frames after it');
  // Space on a focused button presses it: Stop ends the flight, which steers no more.
  await page.focus('#stop');
  await page.keyboard.press(' ');
  await tools.waitFor((f) => f.ended, 'Space on Stop to end the flight');
  assert.equal((await tools.flight()).mode, 'automatic');
  const back = await tools.escape();
  assertSameFrame(back.rgb, nativeFrame(capture, shipped, back.frame.presentedImage,
      back.frame.presentedElapsedMs), 'the automatic flight after steering');
}));

const toLink = (bytes) => Buffer.from(bytes).toString('base64url');

test('bad links say why on one line and the automatic flight goes on', { timeout: 300000 },
    () => withPage(async (tools, browser, site, errors) => {
  const good = makeRecord('shipped', 50);
  const cases = [
    ['cut short', toLink(good.subarray(0, good.length - 7)), /is cut short/],
    ['another version', toLink(Buffer.concat([good.subarray(0, 4), Buffer.from([9]),
      good.subarray(5)])), /version this build does not read/],
    ['a bad checksum', toLink(Buffer.concat([good.subarray(0, -1), Buffer.from([good.at(-1) ^ 1])])),
      /checksum does not match/],
    ['an unknown terrain', toLink(makeRecord('nowhere', 50)), /unknown terrain, nowhere/],
    ['10^9 frames', toLink(makeRecord('shipped', 1e9)), /more frames than a record may/],
    ['no record', toLink(Buffer.from('a picture')), /is not a flight record/],
    ['no base64url', '%%%', /not a flight record/],
  ];
  for (const [what, fragment, said] of cases) {
    const page = await openPage(browser, `${site.url}#flight=${fragment}`, errors);
    const note = await page.note();
    assert.match(note, said, what);
    assert.match(note, /^The shared flight .*; the automatic flight goes on\.$/, what);
    const flight = await page.flight();
    assert.equal(flight.replay, false, what);
    assert.equal(flight.mode, 'automatic', what);
    await page.page.close();
  }
  // The good one replays: 50 frames, then it stops.
  const page = await openPage(browser, `${site.url}#flight=${toLink(good)}`, errors);
  await page.waitFor((f) => f.ended, 'the good record to end');
  const { frames } = await page.flight();
  assert.equal(frames.at(-1).presentedImage, 50);
  assert.equal(frames.at(-1).presentedElapsedMs, 42 + 49 * 42);
}));

test('Share needs a built-in terrain; Save flight still keeps the flight', { timeout: 240000 },
    () => withPage(async (tools) => {
  const detail = path.join(scratch, 'own.raw');
  fs.writeFileSync(detail, Buffer.alloc(65536, 7));
  await (await tools.page.$('#detail')).uploadFile(detail);
  await tools.waitFor((f) => f.starts === 2 && f.frames.length > 5, 'the flight over the file');
  await tools.page.click('#share');
  await tools.page.waitForFunction(() => /built-in terrain/.test(
      document.getElementById('record').textContent));
  assert.equal((await tools.flight()).link, null);
  const saved = await tools.save('#save-flight');
  assert.deepEqual(saved.bytes.slice(0, 4), [...Buffer.from('FLYR')]);
}));

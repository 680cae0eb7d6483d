// The flight's web page on screens of every shape in the system's Chromium or Firefox
// (FLYOVER_BROWSER): Fit's factor in landscape and portrait, full screen on a wide screen, the
// controls in view and large enough for a finger, nothing wider than the screen, colours with
// enough contrast, and every screen pixel exactly the frame pixel it covers at device pixel
// ratios 1, 1.25, 1.5, 2 and 3.
// Run: FLYOVER_SITE=<built site> FLYOVER_CAPTURE=<native flyover-capture>
// [FLYOVER_BROWSER=firefox] node --test layout_test.js
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const { decodePng, differingBlocks, nativeFrame, kSize } = require('./frames.js');
const { launch, serve } = require('../../harness/site.js');

const siteDir = path.resolve(process.env.FLYOVER_SITE || '');
const detailFile = path.join(siteDir, 'pic.raw');
const capture = process.env.FLYOVER_CAPTURE;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const phone = (width, height, ratio) =>
  ({ width, height, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });

// Opens the built page (with `query`) in a fresh browser sized by `viewport`, waits for the
// flight, and runs `run(page)`; the console must stay free of errors throughout.
async function onScreen(viewport, run, query = '') {
  const site = await serve(siteDir);
  const browser = await launch(viewport);
  const errors = [];
  try {
    const page = await browser.newPage();
    page.on('console', (message) => {
      if (message.type() === 'error') {
        errors.push(message.text());
      }
    });
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(site.url + query);
    await page.waitForFunction(() => window.flyover.frames.length > 5, { timeout: 30000 });
    await run(page);
    assert.deepEqual(errors, [], 'errors in the page console');
  } finally {
    await browser.close();
    await site.close();
  }
}

// Where the canvas and the controls are, in CSS pixels, and how wide the page is.
const measure = (page) => page.evaluate(() => {
  const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
  const controls = [...document.querySelectorAll('#controls button, #controls select, .file')]
      .filter((e) => !e.hidden).map((e) => e.getBoundingClientRect().toJSON());
  return {
    ratio: window.devicePixelRatio,
    canvas: box('flight'),
    state: box('state'),
    controls,
    stats: box('stats'),
    innerHeight: window.innerHeight,
    scrollWidth: document.documentElement.scrollWidth,
    clientWidth: document.documentElement.clientWidth,
  };
});

// The measures once the page's layout has settled: two readings 100 ms apart alike (the
// choosers fill in and a busy machine lays the page out late), within two seconds.
async function settled(page) {
  let last = await measure(page);
  for (let i = 0; i < 20; ++i) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    const now = await measure(page);
    if (JSON.stringify(now) === JSON.stringify(last)) {
      return now;
    }
    last = now;
  }
  return last;
}

// Layout counts in fractions of a CSS pixel (Chromium in 1/64, Firefox in 1/60), so a length is
// on the device pixel grid when it is within a little of it.
const devicePixels = (css, ratio) => {
  const exact = css * ratio;
  assert.ok(Math.abs(exact - Math.round(exact)) < 0.05, `${css} CSS px off the device pixel grid`);
  return Math.round(exact);
};

// Full screen on a wide screen (Chromium's is the window, set to 1600x600; headless Firefox's is
// its own): the flight as large as fits the screen's height, and centred.
async function fullScreenFits(page, viewport, what) {
  await page.setViewport({ ...viewport, width: 1600, height: 600 });
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement, { timeout: 30000 });
  await sleep(300);
  const { ratio, screen, canvas } = await page.evaluate(() => ({
    ratio: window.devicePixelRatio,
    screen: document.getElementById('stage').getBoundingClientRect().toJSON(),
    canvas: document.getElementById('flight').getBoundingClientRect().toJSON(),
  }));
  const at = `${what}, full screen on ${screen.width}x${screen.height}`;
  assert.ok(screen.width > screen.height, `${at}: not a wide screen`);
  const shown = devicePixels(canvas.width, ratio);
  assert.ok(shown % kSize === 0 && canvas.height === canvas.width, `${at}: ${shown} device px`);
  assert.ok(canvas.bottom <= screen.bottom && canvas.right <= screen.right,
      `${at}: the flight ends at ${canvas.right}x${canvas.bottom}`);
  assert.ok(shown + kSize > screen.height * ratio, `${at}: ${shown} device pixels could be more`);
  for (const [from, room] of [[canvas.left, screen.width], [canvas.top, screen.height]]) {
    assert.ok(Math.abs(from - (room - canvas.width) / 2) <= 1, `${at}: not centred`);
  }
}

test('Fit: at least the factor each screen allows, the controls in view and finger-sized; ' +
    'full screen on a wide screen', async () => {
  // Landscape and short windows put the controls beside the flight, portrait ones below it. The
  // least factor for each with the shipped terrain's status line (a shorter one leaves more room).
  for (const [name, viewport, least] of [
    ['a landscape phone', phone(667, 375, 1), 1],
    ['a landscape phone', phone(667, 375, 2), 2],
    ['a landscape phone', phone(667, 375, 3), 4],
    ['a portrait phone', phone(375, 667, 1), 1],
    ['a portrait phone', phone(375, 667, 2), 2],
    ['a portrait phone', phone(375, 667, 3), 3],
    ['a narrow phone', phone(320, 568, 2), 1],
    ['a laptop', { width: 1280, height: 800, deviceScaleFactor: 1 }, 3],
    ['a laptop', { width: 1280, height: 800, deviceScaleFactor: 2 }, 6],
    ['a laptop at 200% zoom', { width: 640, height: 400, deviceScaleFactor: 2 }, 2],
  ]) {
    const what = `${name}, ${viewport.width}x${viewport.height} at ${viewport.deviceScaleFactor}`;
    await onScreen(viewport, async (page) => {
      const m = await settled(page);
      const shown = devicePixels(m.canvas.width, m.ratio);
      assert.ok(shown % kSize === 0 && shown >= least * kSize,
          `${what}: the flight ${shown} device pixels wide`);
      assert.equal(m.canvas.height, m.canvas.width, what);
      for (const control of m.controls) {
        assert.ok(control.height >= 44 && control.width >= 44,
            `${what}: a control of ${control.width}x${control.height} CSS px`);
        assert.ok(control.bottom <= m.innerHeight, `${what}: a control below the fold`);
      }
      assert.ok(m.state.bottom <= m.innerHeight, `${what}: the status line below the fold`);
      assert.ok(m.canvas.right <= m.clientWidth && m.canvas.bottom <= m.innerHeight,
          `${what}: the flight out of view`);
      assert.ok(m.scrollWidth <= m.clientWidth,
          `${what}: the page is ${m.scrollWidth} CSS px wide in ${m.clientWidth}`);
      if (name === 'a laptop') {
        assert.ok(m.stats.height > 0 && m.stats.bottom <= m.innerHeight,
            `${what}: the stats line below the fold`);
        await fullScreenFits(page, viewport, what);
      }
    }, '?stats');
  }
});

test('a long file name wraps in the status line on a 320 px screen; a tap ends the flight',
    async () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'flyover-layout-test-'));
  try {
    const name = `PXL_20240612_183045123_${'0123456789'.repeat(8)}.RAW-02.ORIGINAL.raw`;
    const file = path.join(scratch, name);
    fs.writeFileSync(file, Buffer.alloc(3000, 5));
    await onScreen(phone(320, 568, 2), async (page) => {
      const input = await page.$('#detail');
      await input.uploadFile(file);
      await page.waitForFunction((n) => document.getElementById('state').textContent.includes(n),
          { timeout: 30000 }, name);
      const m = await measure(page);
      assert.ok(m.scrollWidth <= m.clientWidth,
          `the page is ${m.scrollWidth} CSS px wide in ${m.clientWidth}`);
      assert.ok(m.state.right <= m.clientWidth, `the status line ends at ${m.state.right}`);
      await page.tap('#flight');
      await page.waitForFunction(() => window.flyover.ended, { timeout: 30000 });
    });
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
});

test('text meets 4.5:1 against its background, borders and the focus ring 3:1', async () => {
  await onScreen({ width: 1280, height: 800, deviceScaleFactor: 1 }, async (page) => {
    // The keyboard's focus on the first control, so that its ring shows.
    await page.keyboard.press('Tab');
    const found = await page.evaluate(() => {
      const rgb = (colour) => colour.match(/[\d.]+/g).map(Number);
      // The colour behind `element`: its own background or the nearest one under it.
      const behind = (element) => {
        for (let e = element; e; e = e.parentElement) {
          const [r, g, b, a = 1] = rgb(getComputedStyle(e).backgroundColor);
          if (a > 0) {
            return [r, g, b];
          }
        }
        return [255, 255, 255];
      };
      const pairs = [];
      const textual = document.querySelectorAll(
          'h1, p, button:enabled, select, option, label, code, #stats');
      for (const e of textual) {
        if (e.offsetParent !== null || e.tagName === 'OPTION') {
          pairs.push({ what: `text of ${e.tagName}#${e.id}`, least: 4.5,
            colours: [rgb(getComputedStyle(e).color), behind(e)] });
        }
      }
      for (const e of document.querySelectorAll('button:enabled, select, .file')) {
        if (e.offsetParent !== null) {
          pairs.push({ what: `border of ${e.tagName}#${e.id}`, least: 3,
            colours: [rgb(getComputedStyle(e).borderTopColor), behind(e.parentElement)] });
        }
      }
      const focused = document.activeElement;
      pairs.push({ what: `focus ring of ${focused.tagName}#${focused.id}`, least: 3,
        colours: [rgb(getComputedStyle(focused).outlineColor), behind(focused.parentElement)],
        style: getComputedStyle(focused).outlineStyle });
      return pairs;
    });
    // Relative luminance and contrast ratio as WCAG 2 defines them.
    const luminance = (colour) => {
      const [r, g, b] = colour.slice(0, 3).map((v) => {
        const c = v / 255;
        return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const contrast = ([a, b]) => {
      const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
      return (hi + 0.05) / (lo + 0.05);
    };
    assert.ok(found.length > 15, `only ${found.length} colours checked`);
    assert.equal(found.at(-1).style, 'solid', 'no focus ring after Tab');
    for (const { what, least, colours } of found) {
      assert.ok(contrast(colours) >= least,
          `${what}: ${contrast(colours).toFixed(2)}:1 (${colours.join(' on ')})`);
    }
  });
});

// Every screen pixel of the canvas's square, cut from a screenshot at device resolution where
// its layout box says, equals the native frame's pixel it covers.
test('a chosen factor at ratios 1, 1.25, 1.5, 2 and 3: labelled in CSS pixels, pixel exact, ' +
    'remembered', async () => {
  for (const [ratio, factor, label] of [
    [1, 2, '2× · 512 px'],
    [1.25, 2, '2× · 409.6 px'],
    [1.5, 3, '3× · 512 px'],
    [2, 4, '4× · 512 px'],
    [3, 6, '6× · 512 px'],
  ]) {
    await onScreen({ width: 1000, height: 900, deviceScaleFactor: ratio }, async (page) => {
      await page.select('#scale', '2');
      assert.equal(await page.$eval('#scale', (e) => e.selectedOptions[0].textContent), label);
      await sleep(100);
      await page.keyboard.down('Escape');
      await page.waitForFunction(() => window.flyover.ended, { timeout: 30000 });
      await page.keyboard.up('Escape');
      const last = await page.evaluate(() => window.flyover.frames.at(-1));
      assert.ok(last.presentedImage > 0, 'a rendered image was presented');
      const m = await measure(page);
      const side = factor * kSize;
      assert.equal(devicePixels(m.canvas.width, ratio), side, `at ${ratio}`);
      const [left, top] = [devicePixels(m.canvas.x, ratio), devicePixels(m.canvas.y, ratio)];
      const view = decodePng(Buffer.from(await page.screenshot({ type: 'png' })));
      assert.equal(view.width, Math.round(1000 * ratio), 'a screenshot at device resolution');
      const square = Buffer.alloc(side * side * 3);
      for (let y = 0; y < side; ++y) {
        const from = ((top + y) * view.width + left) * 3;
        view.rgb.copy(square, y * side * 3, from, from + side * 3);
      }
      const expected = nativeFrame(capture, detailFile, last.presentedImage,
          last.presentedElapsedMs);
      assert.equal(differingBlocks(square, expected, factor), 0,
          `screen pixels that differ from native frame ${last.presentedImage} at ${ratio}`);
      await page.reload();
      assert.equal(await page.$eval('#scale', (e) => e.value), '2');
    });
  }
});

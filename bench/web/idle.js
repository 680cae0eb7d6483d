// How much of a core the page uses, visible and hidden, in each browser, with the factor Fit
// chose, its frame rate, the gaps between frames and the time to its first drawn image; beside
// them the browser's share with only a blank page. Core shares count the CPU time of every process
// of the browser (from /proc), so the workers, the renderer and the compositor.
// Usage (after `npm ci` in tests/harness and `tools/web.sh --build`):
//   node bench/web/idle.js [SITE_DIR] [SECONDS]
'use strict';
const fs = require('node:fs');
const path = require('node:path');

const { launch, serve } = require('../../tests/harness/site.js');

const kBrowsers = ['chromium', 'firefox'];
const kTicksPerSecond = 100;  // USER_HZ, what /proc/PID/stat counts in

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// CPU seconds used so far by process `root` and all its descendants.
function treeCpuSeconds(root) {
  const parents = new Map();
  const ticks = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) {
      continue;
    }
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'latin1');
      // Fields after the command, which is in parentheses and may hold spaces.
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    } catch (error) {
      // The process ended while the table was read.
    }
  }
  let total = 0;
  for (const [pid, used] of ticks) {
    for (let p = pid; p > 1; p = parents.get(p)) {
      if (p === root) {
        total += used;
        break;
      }
    }
  }
  return total / kTicksPerSecond;
}

// The core share over `seconds`, and the frames the page reported meanwhile.
async function measure(page, pid, seconds, flying = true) {
  const before = flying ? await page.evaluate(() => window.flyover.frames.length) : 0;
  const cpu = treeCpuSeconds(pid);
  const start = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const share = (treeCpuSeconds(pid) - cpu) / (Number(process.hrtime.bigint() - start) / 1e9);
  const frames = flying ? await page.evaluate((n) => window.flyover.frames.slice(n), before) : [];
  return { share, frames };
}

function gapStats(frames) {
  const gaps = frames.slice(1).map((f, i) => (f.tick - frames[i].tick) >>> 0);
  if (gaps.length === 0) {
    return { fps: 0, inPace: 0, min: 0, max: 0 };
  }
  const span = gaps.reduce((a, b) => a + b, 0);
  return {
    fps: (1000 * gaps.length) / span,
    inPace: gaps.filter((g) => g >= 21 && g <= 22).length / gaps.length,
    min: Math.min(...gaps),
    max: Math.max(...gaps),
  };
}

async function measureBrowser(name, siteDir, seconds) {
  const site = await serve(siteDir);
  const browser = await launch({ width: 1280, height: 800, deviceScaleFactor: 1 }, name);
  try {
    const pid = browser.process().pid;
    const page = await browser.newPage();
    // The browser's own share with nothing but a blank page, for comparison.
    await sleep(1000);
    const blank = await measure(page, pid, seconds, false);
    await page.goto(site.url);
    await page.waitForFunction(() => window.flyover.frames.length > 50, { timeout: 20000 });
    const firstImageMs = await page.evaluate(() => window.flyover.firstImageMs);
    // Device pixels a canvas pixel, as Fit chose them.
    const factor = await page.$eval('#flight',
        (e) => Math.round((e.getBoundingClientRect().width * window.devicePixelRatio) / e.width));
    const visible = await measure(page, pid, seconds);
    const other = await browser.newPage();
    await other.bringToFront();
    await sleep(500);
    const hidden = await measure(page, pid, seconds);
    return { firstImageMs, factor, blank: blank.share, visible: visible.share,
      hidden: hidden.share, hiddenFrames: hidden.frames.length, ...gapStats(visible.frames) };
  } finally {
    await browser.close();
    await site.close();
  }
}

// Measures each browser in turn and prints one table.
async function reportIdle(siteDir, seconds) {
  const rows = [];
  for (const name of kBrowsers) {
    rows.push([name, await measureBrowser(name, siteDir, seconds)]);
  }
  console.log(`The page at 1280x800, default scale, ${seconds} s each (share of one core, ` +
      'all browser processes):');
  console.log('browser   factor  blank  visible  hidden  frames/s  gaps 21-22 ms  gaps min-max  ' +
      'hidden frames  first image');
  for (const [name, r] of rows) {
    console.log(`${name.padEnd(9)} ${`${r.factor}x`.padStart(6)} ` +
        `${(100 * r.blank).toFixed(1).padStart(5)}% ` +
        `${(100 * r.visible).toFixed(1).padStart(7)}% ` +
        `${(100 * r.hidden).toFixed(1).padStart(6)}% ${r.fps.toFixed(1).padStart(9)} ` +
        `${(100 * r.inPace).toFixed(1).padStart(13)}% ${`${r.min}-${r.max} ms`.padStart(13)} ` +
        `${String(r.hiddenFrames).padStart(14)} ${r.firstImageMs.toFixed(0).padStart(9)} ms`);
  }
}

module.exports = { reportIdle };

if (require.main === module) {
  const siteDir = path.resolve(process.argv[2] || 'build-web/site');
  reportIdle(siteDir, Number(process.argv[3] || 10)).catch((error) => {
    console.error(error);
    process.exit(1);
  });
}

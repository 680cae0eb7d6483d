// A new build of the page reaches a browser that has the old one, in the system's Chromium or
// Firefox (FLYOVER_BROWSER), from a bare static server that sends no caching headers and files
// built long enough ago for the browser's HTTP cache to take them for fresh: the load after the
// deployment is all old build and says a new version is ready, the next one is all new build,
// and a deployment caught halfway leaves the old build whole.
// Run: FLYOVER_SITE=<built site> [FLYOVER_BROWSER=firefox] node --test update_test.js
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const { launch, serve } = require('../../../tools/harness/site.js');

const siteDir = path.resolve(process.env.FLYOVER_SITE || '');
const seal = path.resolve(__dirname, '../../../tools/seal_site.sh');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'flyover-update-test-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));

const kScripts = ['page.js', 'png-decode.js', 'picture.js', 'flight-worker.js', 'flyover-web.js'];
const kHour = 3600 * 1000;

// Puts into `dir` the built site with each script and index.html marking itself as of build
// `tag` in self.flyoverBuilt (the worker posts its own marks to the page), sealed anew, every
// file `age` ms old. Returns the build's name.
function deploy(dir, tag, age) {
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir);
  for (const name of fs.readdirSync(siteDir)) {
    fs.copyFileSync(path.join(siteDir, name), path.join(dir, name));
  }
  const mark = (name) => `\n(self.flyoverBuilt ??= {})['${name}'] = '${tag}';\n`;
  for (const name of kScripts) {
    fs.appendFileSync(path.join(dir, name), mark(name));
  }
  fs.appendFileSync(path.join(dir, 'flight-worker.js'),
      "postMessage({ type: 'built', built: self.flyoverBuilt });\n");
  fs.appendFileSync(path.join(dir, 'index.html'), `<script>${mark('index.html')}</script>\n`);
  const build = execFileSync('bash', [seal, dir], { encoding: 'utf8' }).trim();
  const time = (Date.now() - age) / 1000;
  for (const name of fs.readdirSync(dir)) {
    fs.utimesSync(path.join(dir, name), time, time);
  }
  return build;
}

// The build each file of the page now open says it is of, once its worker has spoken.
async function buildsLoaded(page) {
  await page.waitForFunction(() => window.workerBuilt && window.flyover.frames.length > 5);
  const built = await page.evaluate(() => ({ ...window.flyoverBuilt, ...window.workerBuilt }));
  assert.deepEqual(Object.keys(built).sort(), ['index.html', ...kScripts].sort());
  return [...new Set(Object.values(built))];
}

const updateShown = (page) => page.$eval('#update', (e) => !e.hidden);

test('a new build: the next load says it is ready, the one after is all of it', async () => {
  const dir = path.join(scratch, 'site');
  const first = deploy(dir, 'A', 2 * kHour);
  const site = await serve(dir, { plain: true });
  const browser = await launch();
  const errors = [];
  try {
    const page = await browser.newPage();
    page.on('pageerror', (error) => errors.push(error.message));
    // The worker's marks, caught as it is made.
    await page.evaluateOnNewDocument(() => {
      const Real = window.Worker;
      window.Worker = class extends Real {
        constructor(...args) {
          super(...args);
          this.addEventListener('message', (event) => {
            if (event.data && event.data.type === 'built') {
              window.workerBuilt = event.data.built;
            }
          });
        }
      };
    });
    const load = async () => {
      await page.reload();
      return buildsLoaded(page);
    };
    const cachesHeld = () => page.evaluate(() => caches.keys());

    // The first visit, then a second from the service worker, leaves build A in both caches.
    await page.goto(site.url);
    assert.deepEqual(await buildsLoaded(page), ['A']);
    await page.waitForFunction(() => navigator.serviceWorker.controller);
    assert.deepEqual(await load(), ['A']);
    assert.deepEqual(await cachesHeld(), [`flyover-${first}`]);

    const second = deploy(dir, 'B', kHour);
    const deployed = Date.now();
    assert.deepEqual(await load(), ['A'], 'the load after the deployment');
    await page.waitForFunction(() => !document.getElementById('update').hidden);
    const readyMs = Date.now() - deployed;
    assert.deepEqual(await load(), ['B'], 'the second load after the deployment');
    const newMs = Date.now() - deployed;
    assert.deepEqual(await cachesHeld(), [`flyover-${second}`]);
    assert.equal(await updateShown(page), false);
    console.log(`# new version ready ${readyMs} ms after the deployment, flown at ${newMs} ms`);

    // Build C's service worker with build B's page.js still in place: its install fails, and
    // B stays whole, load after load.
    const stalePage = fs.readFileSync(path.join(dir, 'page.js'));
    deploy(dir, 'C', 0.5 * kHour);
    fs.writeFileSync(path.join(dir, 'page.js'), stalePage);
    for (let i = 0; i < 2; ++i) {
      assert.deepEqual(await load(), ['B'], `load ${i + 1} after a deployment caught halfway`);
      const outcome = await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update().catch(() => {});
        const next = registration.installing;
        if (next) {
          await new Promise((resolve) => {
            next.addEventListener('statechange', () => {
              if (next.state === 'redundant' || next.state === 'installed') {
                resolve();
              }
            });
          });
        }
        return { waiting: Boolean(registration.waiting), state: next && next.state };
      });
      assert.equal(outcome.waiting, false, 'a new worker waits');
      assert.notEqual(outcome.state, 'installed', 'build C installed');
      assert.equal(await updateShown(page), false);
    }
    assert.deepEqual(await cachesHeld(), [`flyover-${second}`]);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    await site.close();
  }
});

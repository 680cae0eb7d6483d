// A new build of the page reaches a browser that has the old one, in the system's Chromium or
// Firefox (FLYOVER_BROWSER), from a bare static server that sends no caching headers and files
// built long enough ago for the browser's HTTP cache to take them for fresh: the load after the
// deployment is all old build and says a new version is ready, the next one is all new build,
// and a deployment caught halfway leaves the old build whole. The service worker installs on a
// site without pic.raw and flies offline; online, a pic.raw replaced on the server is the one
// flown; an update deletes only the worker's own old caches.
// Run: FLYOVER_SITE=<built site> [FLYOVER_BROWSER=firefox] node --test update_test.js
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const { launch, serve } = require('../../harness/site.js');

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

// Makes each page opened in `page` catch the marks of its flight's worker as it is made.
function watchBuilds(page) {
  return page.evaluateOnNewDocument(() => {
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
}

// The build each file of the page now open says it is of, once its worker has spoken.
async function buildsLoaded(page) {
  await page.waitForFunction(() => window.workerBuilt && window.flyover.frames.length > 5);
  const built = await page.evaluate(() => ({ ...window.flyoverBuilt, ...window.workerBuilt }));
  assert.deepEqual(Object.keys(built).sort(), ['index.html', ...kScripts].sort());
  return [...new Set(Object.values(built))];
}

const updateShown = (page) => page.$eval('#update', (e) => !e.hidden);

// A page in a fresh browser watching its builds, for `run(page)` to open the site served by
// `site` in and check; no error may be thrown on the page. Closes the browser and the site.
async function withBrowser(site, run) {
  const browser = await launch();
  const errors = [];
  try {
    const page = await browser.newPage();
    page.on('pageerror', (error) => errors.push(error.message));
    await watchBuilds(page);
    await run(page);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    await site.close();
  }
}

test('a new build: the next load says it is ready, the one after is all of it', async () => {
  const dir = path.join(scratch, 'site');
  const first = deploy(dir, 'A', 2 * kHour);
  const site = await serve(dir, { plain: true });
  await withBrowser(site, async (page) => {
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
  });
});

// The page of a site served by `site` in a fresh browser, flying and under its service worker;
// `run(page)` does the checks.
function withWorker(site, run) {
  return withBrowser(site, async (page) => {
    await page.goto(site.url);
    await flying(page);
    await page.waitForFunction(() => navigator.serviceWorker.controller);
    await run(page);
  });
}

// Waits for a fresh flight of the page now open; resolves to its status line.
async function flying(page) {
  await page.waitForFunction(() => window.flyover && window.flyover.frames.length > 5);
  return page.$eval('#state', (e) => e.textContent);
}

async function reload(page) {
  await page.reload();
  return flying(page);
}

test('a site without pic.raw: the worker installs all the rest, and offline it flies', async () => {
  const dir = path.join(scratch, 'no-detail');
  const build = deploy(dir, 'A', 0);
  fs.rmSync(path.join(dir, 'pic.raw'));
  const site = await serve(dir);
  await withWorker(site, async (page) => {
    assert.deepEqual(await page.evaluate(() => caches.keys()), [`flyover-${build}`]);
    const cached = await page.evaluate(async (name) => {
      const requests = await (await caches.open(name)).keys();
      return requests.map((request) => new URL(request.url).pathname).sort();
    }, `flyover-${build}`);
    const files = fs.readdirSync(dir).filter((name) => name !== 'sw.js').map((name) => `/${name}`);
    assert.deepEqual(cached, ['/', ...files].sort());
    await site.close();
    assert.match(await reload(page), /built-in terrain: there is no pic\.raw/, 'offline');
    assert.deepEqual(await buildsLoaded(page), ['A'], 'offline');
  });
});

test('online, the pic.raw on the server is flown; an update leaves the origin\'s other caches',
    async () => {
  const dir = path.join(scratch, 'replaced');
  deploy(dir, 'A', 2 * kHour);
  const site = await serve(dir, { plain: true });
  await withWorker(site, async (page) => {
    assert.match(await reload(page), /pic\.raw: 65,536 bytes/, 'served by the worker');
    fs.writeFileSync(path.join(dir, 'pic.raw'), Buffer.alloc(1000, 7));
    assert.match(await reload(page), /pic\.raw: 1,000 bytes/, 'pic.raw replaced on the server');

    // Caches of the same origin that are not the worker's, one with a name much like its own.
    const foreign = ['notes', 'flyover-notes', 'flyover-'];
    await page.evaluate(async (names) => {
      for (const name of names) {
        await (await caches.open(name)).put('kept', new Response(name));
      }
    }, foreign);
    const second = deploy(dir, 'B', kHour);
    await reload(page);
    await page.waitForFunction(() => !document.getElementById('update').hidden);
    await reload(page);
    assert.deepEqual(await buildsLoaded(page), ['B']);
    assert.deepEqual((await page.evaluate(() => caches.keys())).sort(),
        [...foreign, `flyover-${second}`].sort());
    const kept = await page.evaluate((names) => Promise.all(names.map(async (name) =>
      (await (await caches.open(name)).match('kept')).text())), foreign);
    assert.deepEqual(kept, foreign);
  });
});

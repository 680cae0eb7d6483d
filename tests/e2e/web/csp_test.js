// The page under its Content-Security-Policy, served by tools/serve_site.py (the policy as a
// header, which also governs the workers, and in the page's <meta>), in the system's Chromium or
// Firefox (FLYOVER_BROWSER): the page flies, shows its figures, flies over a picture, saves the
// detail image and the frame, and flies again offline, with no violation of the policy reported
// and no error on the console.
// Run: FLYOVER_SITE=<built site> [FLYOVER_BROWSER=firefox] node --test csp_test.js
'use strict';
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const path = require('node:path');
const readline = require('node:readline');
const { test } = require('node:test');

const { catchSaves, launch } = require('../../harness/site.js');

const siteDir = path.resolve(process.env.FLYOVER_SITE || '');
const server = path.resolve(__dirname, '../../../tools/serve_site.py');

// tools/serve_site.py serving the built site at a free port: { url, stop() }.
async function serveSite() {
  const child = spawn('python3', [server, '--port', '0', siteDir],
      { stdio: ['ignore', 'pipe', 'ignore'] });
  const [line] = await readline.createInterface({ input: child.stdout })[Symbol.asyncIterator]()
      .next().then((next) => [next.value || '']);
  const port = /^Serving the flight on http:\/\/127\.0\.0\.1:(\d+)\//.exec(line);
  assert.ok(port, `the server said '${line}'`);
  const exited = new Promise((resolve) => child.once('exit', resolve));
  return {
    url: `http://127.0.0.1:${port[1]}/`,
    stop: () => {
      child.kill();
      return exited;
    },
  };
}

test('the page under its policy: a flight, figures, a picture, saves, offline; no violation',
    async () => {
  const site = await serveSite();
  const browser = await launch();
  const reports = [];
  try {
    const response = await fetch(site.url);
    const header = response.headers.get('content-security-policy');
    const meta = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/
        .exec(await response.text());
    assert.ok(header && meta, 'the policy as a header and in the page');
    assert.equal(meta[1], header);

    const page = await browser.newPage();
    const report = (where) => (message) => {
      if (message.type() === 'error' || /Content.Security.Policy|CSP/i.test(message.text())) {
        reports.push(`${where}: ${message.text()} (${message.location()?.url})`);
      }
    };
    page.on('console', report('page'));
    page.on('pageerror', (error) => reports.push(`page: ${error.message}`));
    page.on('workercreated', (worker) => worker.on('console', report('worker')));
    await page.evaluateOnNewDocument(() => {
      document.addEventListener('securitypolicyviolation', (event) => {
        console.error(`violation of ${event.violatedDirective} by ${event.blockedURI}`);
      });
    });
    const flying = () => page.waitForFunction(() => window.flyover &&
        window.flyover.frames.length > 5).catch((error) => {
      throw new Error(`no flight (${error.message}); reported: ${reports.join(' | ')}`);
    });

    await page.goto(site.url);
    await catchSaves(page);
    await flying();
    await page.keyboard.press('i');
    await page.waitForFunction(() => !document.getElementById('stats').hidden);
    const input = await page.$('#detail');
    await input.uploadFile(path.join(siteDir, 'icon.png'));
    await page.waitForFunction(() => /PNG, fitted as terrain/
        .test(document.getElementById('state').textContent));
    await flying();
    await page.click('#save-detail');
    await page.waitForFunction(() => window.saved && window.saved.name === 'pic.raw');
    await page.click('#save-frame');
    await page.waitForFunction(() => /^flyover-frame-\d+\.png$/.test(window.saved.name));

    await page.waitForFunction(() => navigator.serviceWorker.controller);
    await site.stop();
    await page.reload();
    await flying();
    assert.match(await page.$eval('#state', (e) => e.textContent), /pic\.raw: 65,536 bytes/);
    assert.deepEqual(reports, []);
  } finally {
    await browser.close();
    await site.stop();
  }
});

// Helpers for the page's browser tests and benchmark: a loopback server for a site directory and
// the system's Chromium or Firefox, headless, with a fresh profile.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Serves `dir` on 127.0.0.1 at a free port; resolves to { url, close(), hold(name) }. Missing
// files are 404. hold(name) keeps back the answer to /name until the function it returns is
// called.
function serve(dir) {
  const held = new Map();
  const server = http.createServer(async (request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (held.has(name)) {
      await held.get(name).promise;
    }
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(dir + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      const type = kTypes[path.extname(file)] || 'application/octet-stream';
      response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' }).end(data);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => {
          server.closeAllConnections();
          server.close(done);
        }),
        hold(name) {
          let release;
          const promise = new Promise((done) => {
            release = done;
          });
          held.set(`/${name}`, { promise });
          return release;
        },
      });
    });
  });
}

// The browser the tests run in: FLYOVER_BROWSER, chromium (the default) or firefox.
const browserName = process.env.FLYOVER_BROWSER || 'chromium';

// The system's Chromium or Firefox ESR (`name`), headless, never a downloaded one; `viewport` as
// puppeteer takes it.
async function launch(viewport = { width: 800, height: 600, deviceScaleFactor: 1 },
                      name = browserName) {
  if (name === 'firefox') {
    // Driven over WebDriver BiDi; puppeteer makes and removes a fresh profile itself.
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.FLYOVER_FIREFOX || '/usr/bin/firefox-esr',
      headless: true,
      defaultViewport: viewport,
      extraPrefsFirefox: { 'browser.shell.checkDefaultBrowser': false },
    });
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'flyover-chromium-'));
  const args = [
    '--headless', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-gpu',
    '--force-color-profile=srgb', `--user-data-dir=${profile}`,
  ];
  // NOTE: Chromium's sandbox cannot start as root.
  if (process.getuid?.() === 0) {
    args.push('--no-sandbox');
  }
  const browser = await puppeteer.launch({
    executablePath: process.env.FLYOVER_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    defaultViewport: viewport,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

module.exports = { serve, launch, browserName };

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
// called. Options: `plain` answers as a bare static server does, with no Cache-Control, the
// file's time as Last-Modified and 304 to an If-Modified-Since not older; `types` gives files
// other Content-Types ({ 'page.js': 'text/plain' }); `cut` lists files (['page.js']) whose
// requests get their connection reset instead of an answer.
function serve(dir, options = {}) {
  const held = new Map();
  const server = http.createServer(async (request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (held.has(name)) {
      await held.get(name).promise;
    }
    if ((options.cut || []).includes(name.slice(1))) {
      request.socket.destroy();
      return;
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
      const type = options.types?.[path.basename(file)] || kTypes[path.extname(file)];
      const headers = { 'Content-Type': type || 'application/octet-stream' };
      if (options.plain) {
        const modified = new Date(Math.floor(fs.statSync(file).mtimeMs / 1000) * 1000);
        headers['Last-Modified'] = modified.toUTCString();
        const since = Date.parse(request.headers['if-modified-since'] || '');
        if (since >= modified.getTime()) {
          response.writeHead(304, headers).end();
          return;
        }
      } else {
        headers['Cache-Control'] = 'no-store';
      }
      response.writeHead(200, headers).end(data);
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
// puppeteer takes it. `options.reducedMotion` makes the browser report prefers-reduced-motion:
// reduce to every page.
async function launch(viewport = { width: 800, height: 600, deviceScaleFactor: 1 },
                      name = browserName, options = {}) {
  if (name === 'firefox') {
    // Driven over WebDriver BiDi; puppeteer makes and removes a fresh profile itself.
    const prefs = { 'browser.shell.checkDefaultBrowser': false };
    if (options.reducedMotion) {
      prefs['ui.prefersReducedMotion'] = 1;
    }
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.FLYOVER_FIREFOX || '/usr/bin/firefox-esr',
      headless: true,
      defaultViewport: viewport,
      extraPrefsFirefox: prefs,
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
  if (options.reducedMotion) {
    args.push('--force-prefers-reduced-motion');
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

// Makes the page open in `page` hand each file it saves to window.saved ({ name, bytes }, the
// bytes as an array) instead of downloading it. The file is kept as its URL is made: the page's
// policy lets no script fetch a blob: URL.
function catchSaves(page) {
  return page.evaluate(() => {
    const made = new Map();
    const createObjectURL = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
      const url = createObjectURL(blob);
      made.set(url, blob);
      return url;
    };
    HTMLAnchorElement.prototype.click = function () {
      made.get(this.href).arrayBuffer().then((bytes) => {
        window.saved = { name: this.download, bytes: Array.from(new Uint8Array(bytes)) };
      });
    };
  });
}

module.exports = { serve, launch, browserName, catchSaves };

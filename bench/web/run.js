// The benchmark scenes' frame times in the WebAssembly build, under node and in headless
// Chromium and Firefox; then, when the site is built, the page's share of a core visible and
// hidden in each browser (bench/web/idle.js). Usage (after `npm ci` in tests/harness):
//   node bench/web/run.js BUILD_WASM_DIR [FRAMES] [SITE_DIR]
// BUILD_WASM_DIR is an emcmake build with the benchmarks (build-wasm/bench/flyover-web-bench.*);
// SITE_DIR defaults to build-web/site (tools/web.sh --build).
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { launch, serve } = require('../../tests/harness/site.js');
const { reportIdle } = require('./idle.js');

const kBrowsers = ['chromium', 'firefox'];

async function main() {
  const buildDir = path.resolve(process.argv[2] || 'build-wasm');
  const frames = Number(process.argv[3] || 200);
  const moduleJs = path.join(buildDir, 'bench', 'flyover-web-bench.js');
  const moduleWasm = path.join(buildDir, 'bench', 'flyover-web-bench.wasm');

  // NOTE: node's global fetch() cannot load the .wasm by path, so node gets the bytes directly.
  const createBenchModule = require(moduleJs);
  const inNode = await createBenchModule({ wasmBinary: fs.readFileSync(moduleWasm) });
  // The scenes as the module lists them, scene `which` at index `which`.
  const kScenes = Array.from({ length: inNode._SceneCount() }, (_, which) =>
    inNode.UTF8ToString(inNode._SceneName(which)));
  const results = {};
  for (const [which, scene] of kScenes.entries()) {
    inNode._TimeSceneFrames(which, 5);
    results[scene] = { node: inNode._TimeSceneFrames(which, frames) };
  }

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'flyover-bench-'));
  fs.copyFileSync(path.join(__dirname, 'bench.html'), path.join(dir, 'index.html'));
  fs.copyFileSync(moduleJs, path.join(dir, 'flyover-web-bench.js'));
  fs.copyFileSync(moduleWasm, path.join(dir, 'flyover-web-bench.wasm'));
  const site = await serve(dir);
  try {
    for (const name of kBrowsers) {
      const browser = await launch(undefined, name);
      try {
        const page = await browser.newPage();
        await page.goto(site.url);
        await page.evaluate(() => window.benchReady);
        for (const [which, scene] of kScenes.entries()) {
          await page.evaluate((w) => window.timeScene(w, 5), which);
          results[scene][name] =
              await page.evaluate((w, n) => window.timeScene(w, n), which, frames);
        }
      } finally {
        await browser.close();
      }
    }
  } finally {
    await site.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }

  console.log(`RenderFrame, mean of ${frames} frames (ms):`);
  console.log(`scene      node ${kBrowsers.map((name) => name.padStart(9)).join(' ')}`);
  for (const scene of kScenes) {
    const times = [results[scene].node, ...kBrowsers.map((name) => results[scene][name])];
    console.log(`${scene.padEnd(8)} ${times.map((t) => t.toFixed(2).padStart(6)).join('    ')}`);
  }

  const siteDir = path.resolve(process.argv[4] || 'build-web/site');
  if (fs.existsSync(path.join(siteDir, 'index.html'))) {
    console.log('');
    await reportIdle(siteDir, 10);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});

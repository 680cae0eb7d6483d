// The page's script: it fetches the detail image, hands the canvas to the flight's worker, passes
// Escape in, restarts the flight over a dropped or picked image, and shows what the worker reports.
'use strict';

const kDetailBytes = 65536;  // 256 x 256 samples; the rest of a longer file is not read
const kStatsFrames = 100;
const kReportedFrames = 2000;

const canvas = document.getElementById('flight');
const state = document.getElementById('state');
const stats = document.getElementById('stats');
const scale = document.getElementById('scale');
const detailInput = document.getElementById('detail');

// What the flight has done, for the page's own display and for tests: every frame's start tick,
// which rendered image it presented (0 is the black first one) and that image's elapsedMs.
const flyover = {
  starts: 0,
  ended: false,
  frames: [],
  renderMs: [],
};
window.flyover = flyover;

const worker = new Worker('flight-worker.js');

function showState(text) {
  state.textContent = text;
}

// The bytes the programs would read from "pic.raw" beside the page; null when there is none.
async function fetchDetail() {
  try {
    const response = await fetch('pic.raw', { cache: 'no-store' });
    if (!response.ok) {
      return null;
    }
    return (await response.arrayBuffer()).slice(0, kDetailBytes);
  } catch (error) {
    return null;
  }
}

function start(detail, name, transfer) {
  showState(`Flying over ${name}.`);
  worker.postMessage({ type: 'start', detail, canvas: transfer }, transfer ? [transfer] : []);
}

// The first start hands the canvas over; a file dropped before it waits for it.
let firstStart = null;

async function startFromFile(file) {
  if (!file) {
    return;
  }
  const detail = await file.slice(0, kDetailBytes).arrayBuffer();
  await firstStart;
  start(detail, file.name);
}

function showStats() {
  const times = flyover.renderMs.slice(-kStatsFrames);
  if (stats.hidden || times.length === 0) {
    return;
  }
  const mean = times.reduce((a, b) => a + b, 0) / times.length;
  const worst = Math.max(...times);
  const last = times[times.length - 1];
  stats.textContent = `RenderFrame: last ${last.toFixed(2)} ms, mean ${mean.toFixed(2)} ms, ` +
      `worst ${worst.toFixed(2)} ms over the last ${times.length} frames`;
}

worker.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'started') {
    flyover.starts += 1;
    flyover.ended = false;
    flyover.frames = [];
    flyover.renderMs = [];
  } else if (message.type === 'frame') {
    flyover.frames.push({
      tick: message.tick,
      presentedImage: message.presentedImage,
      presentedElapsedMs: message.presentedElapsedMs,
    });
    if (message.presentedImage > 0) {
      flyover.renderMs.push(message.renderMs);
    }
    if (flyover.frames.length > kReportedFrames) {
      flyover.frames.splice(0, flyover.frames.length - kReportedFrames);
      flyover.renderMs.splice(0, Math.max(0, flyover.renderMs.length - kReportedFrames));
    }
    showStats();
  } else if (message.type === 'ended') {
    flyover.ended = true;
    showState('The flight has ended. Reload the page, or drop or pick a detail image, to fly again.');
  } else if (message.type === 'failed') {
    showState('The flight could not start: this browser gave no canvas to draw on.');
  }
};

// Escape counts wherever the page has the keyboard focus; the worker reads the state in each pass.
let escapeDown = false;
function setEscape(down) {
  if (down !== escapeDown) {
    escapeDown = down;
    worker.postMessage({ type: 'key', down });
  }
}
window.addEventListener('keydown', (event) => {
  if (event.key === 'Escape') {
    setEscape(true);
  } else if ((event.key === 's' || event.key === 'S') && event.target.tagName !== 'INPUT') {
    stats.hidden = !stats.hidden;
    showStats();
  }
}, true);
window.addEventListener('keyup', (event) => {
  if (event.key === 'Escape') {
    setEscape(false);
  }
}, true);
// A key released while the page had no focus sends no keyup.
window.addEventListener('blur', () => setEscape(false));

scale.addEventListener('change', () => {
  const size = `${256 * Number(scale.value)}px`;
  canvas.style.width = size;
  canvas.style.height = size;
});

detailInput.addEventListener('change', () => startFromFile(detailInput.files[0]));
document.addEventListener('dragover', (event) => event.preventDefault());
document.addEventListener('drop', (event) => {
  event.preventDefault();
  startFromFile(event.dataTransfer.files[0]);
});

stats.hidden = !new URLSearchParams(location.search).has('stats');

firstStart = fetchDetail().then((detail) => {
  const offscreen = canvas.transferControlToOffscreen();
  start(detail, detail ? 'pic.raw' : 'the flat plane (no pic.raw beside the page)', offscreen);
});

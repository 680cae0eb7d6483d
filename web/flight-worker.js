// The flight's Web Worker: it runs the module's start-up and then its frame loop, and sleeps
// between frames: a timer wakes it shortly before the next frame is due, and it then naps for the
// moments left (passing through the loop where it cannot nap) until the frame is made. It draws
// into the page's canvas, handed over as an OffscreenCanvas, turns pictures into detail images
// with the module's fitting, holds the steering the page passes in for the module to read at each
// frame, hands out the flight's record and replays records, flies the built-in terrains and shows
// the frames in the palette the page chooses or in a picture's own colours.
'use strict';

// A detail image's bytes: terrain/map.h's side squared, put in by tools/web.sh.
const kDetailBytes = @MAP_SIDE@ * @MAP_SIDE@;
// How long before a frame is due the timer is set for; the nap in between costs nothing. Timers
// take whole milliseconds and fire up to a millisecond late in Chromium and Firefox alike (once
// the short waits are set as `sleepFor` sets them).
const kWakeEarlyMs = 1;
// The module's FlightMode values (display/browser.h), as the page is told them.
const kModes = ['automatic', 'steered', 'replay'];

// NOTE: only Atomics.wait blocks a worker for less than a millisecond, and only on shared memory.
// A shared WebAssembly memory can be made where the page is not cross-origin isolated (the
// SharedArrayBuffer constructor is then hidden, in Chromium and Firefox alike); nothing notifies
// this one, so each wait lasts its timeout. Where a browser refuses it, the worker passes through
// the loop one pass after another instead, spinning through those moments.
const napCell = (() => {
  try {
    return new Int32Array(new WebAssembly.Memory({ initial: 1, maximum: 1, shared: true }).buffer);
  } catch (error) {
    return null;
  }
})();

// What display/browser.js reaches from the module. The frame goes into the page's canvas as it
// is, 256x256 pixels; the page sizes that canvas's box by whole device pixels a frame pixel and the
// browser scales it, nearest-neighbour.
const host = {
  escapeDown: false,
  stopRequested: false,
  // The steering: a SteerKey mask (display/display.h) and the analog turn, climb and look, each
  // from -1 to 1, as the page last sent them.
  steerKeys: 0,
  steerAxes: [0, 0, 0],
  still: false,  // the flight stops once its first drawn image is presented
  canvas: null,
  context: null,
  image: null,
  imageBytes: 0,
  openCanvas(width, height) {
    if (!this.canvas) {
      return false;
    }
    // NOTE: a canvas gives its context once in every browser; asking again throws in some.
    if (!this.context) {
      this.canvas.width = width;
      this.canvas.height = height;
      this.context = this.canvas.getContext('2d', { alpha: false });
      if (!this.context) {
        return false;
      }
      this.image = new ImageData(width, height);
      this.imageBytes = width * height * 4;
    }
    this.context.fillStyle = '#000';
    this.context.fillRect(0, 0, width, height);
    return true;
  },
  putImage(rgba) {
    this.image.data.set(rgba);
    this.context.putImageData(this.image, 0, 0);
  },
  quitRequested() {
    return this.escapeDown || this.stopRequested;
  },
  // NOTE: the module reads the keys once a frame, so a key pressed and released in between (a
  // tap of Space, + or -) counts as held at the next reading rather than going unseen.
  steerPressed: 0,
  steerKeysDown() {
    const keys = this.steerKeys | this.steerPressed;
    this.steerPressed = 0;
    return keys;
  },
  reportMode(mode) {
    postMessage({ type: 'mode', mode: kModes[mode] });
  },
  reportFrame(tick, presentedImage, presentedElapsedMs, renderMs) {
    postMessage({
      type: 'frame', tick, presentedImage, presentedElapsedMs, renderMs, wakes: pacing.wakes,
    });
    pacing.wakes = 0;
    if (this.still && presentedImage > 0) {
      this.stopRequested = true;
    }
  },
  reportEnded() {
    postMessage({ type: 'ended' });
  },
};
globalThis.flyoverHost = host;

let flight = null;
// The module's built-in terrains ({ name, what, palette }, the shipped one first) and palettes
// ({ name, what }, grey first), read from it once it has loaded.
let looks = null;
// The look the frames are shown in: a palette's name, or '' for the picture's own colours.
let shown = 'grey';

// When the next pass runs: `timer` is the pending wake-up, `hops` numbers the `sleepFor` calls
// and cancellations (a hop whose number is no longer the last sets no timer), `wakes` counts the
// tasks that ran passes since the last frame.
const pacing = { running: false, visible: true, timer: null, hops: 0, wakes: 0 };

// NOTE: browsers hold a timer set from a timer's task, more than five deep, to at least 4 ms, so
// the few milliseconds left after a wake-up that came early would become a late frame (Firefox's
// coarse clock makes such wake-ups common, one frame in fifteen). A timer shorter than that is
// therefore set from a message's task, where the depth starts again; a longer one, as for the
// wait between frames, is set at once, sparing each frame that message.
const kLeastHeldMs = 4;  // what a timer set that deep is held to
const timerSetter = new MessageChannel();
timerSetter.port1.onmessage = (event) => {
  if (event.data.hop === pacing.hops) {
    pacing.timer = setTimeout(wake, event.data.delay);
  }
};

// Wakes the flight `delay` whole milliseconds from now, unless cancelWake comes first.
function sleepFor(delay) {
  pacing.hops += 1;
  if (delay >= kLeastHeldMs) {
    pacing.timer = setTimeout(wake, delay);
  } else {
    timerSetter.port2.postMessage({ hop: pacing.hops, delay });
  }
}

function cancelWake() {
  pacing.hops += 1;
  if (pacing.timer !== null) {
    clearTimeout(pacing.timer);
    pacing.timer = null;
  }
}

// Runs passes until a frame is made or none is due within kWakeEarlyMs, then sets the timer for
// the next one. Nothing is scheduled while the flight has ended or the page is hidden.
function wake() {
  pacing.timer = null;
  if (!pacing.running || !pacing.visible) {
    return;
  }
  pacing.wakes += 1;
  let due = flight._RunWebFramePass();
  // The last moments before a frame is due: napped through, then passed.
  while (due >= 0 && due <= kWakeEarlyMs) {
    // Half the moments left at a time: Firefox's clock moves by whole milliseconds, and a wait
    // may end a little late.
    if (napCell && due > 0) {
      Atomics.wait(napCell, 0, 0, due / 2);
    }
    due = flight._RunWebFramePass();
  }
  if (due < 0) {
    pacing.running = false;
    return;
  }
  sleepFor(Math.ceil(due - kWakeEarlyMs));
}

// Passes again at once, for instance because Escape or the page's visibility changed.
function wakeNow() {
  cancelWake();
  wake();
}

// The detail image the module fits to a picture's pixels ({ width, height, rgba }, as
// picture.js decodes them), made grey as flyover-detail --from makes it (brighter is higher).
function fitPicture(pixels) {
  const input = flight._malloc(pixels.rgba.length);
  const output = flight._malloc(kDetailBytes);
  try {
    flight.HEAPU8.set(pixels.rgba, input);
    if (!flight._FitPicturePixels(input, pixels.width, pixels.height, output)) {
      throw new Error(`a ${pixels.width}x${pixels.height} picture is outside the size limits`);
    }
    return flight.HEAPU8.slice(output, output + kDetailBytes);
  } finally {
    flight._free(input);
    flight._free(output);
  }
}

// The tables of terrains and palettes, from the module: one definition of their names.
function readLooks() {
  const text = (at) => flight.UTF8ToString(at);
  const terrains = Array.from({ length: flight._WebTerrainCount() }, (_, i) => ({
    name: text(flight._WebTerrainName(i)), what: text(flight._WebTerrainWhat(i)),
    palette: text(flight._WebTerrainPalette(i)),
  }));
  const palettes = Array.from({ length: flight._WebPaletteCount() }, (_, i) => ({
    name: text(flight._WebPaletteName(i)), what: text(flight._WebPaletteWhat(i)),
  }));
  return { terrains, palettes };
}

// Shows the frames from the next one drawn in the palette named `name`, or for '' in the
// picture's own colours under the grey palette's sky; a name not in the table changes nothing.
function showIn(name) {
  const index = name === '' ? 0 : looks.palettes.findIndex((palette) => palette.name === name);
  if (index >= 0) {
    flight._SetWebColour(index, name === '');
    shown = name;
  }
}

// The look a flight that has just started is shown in: `asked` (a palette's name, or '' for the
// picture's colours) when it can be; otherwise a picture's colours where the flight has them,
// else its built-in terrain's palette, else the palette shown so far.
function startLook(asked) {
  const colours = Boolean(flight._WebFlightHasColours());
  const terrain = looks.terrains[flight._WebFlightTerrain()];
  const known = looks.palettes.some((palette) => palette.name === asked);
  if (known || (asked === '' && colours)) {
    showIn(asked);
  } else if (colours) {
    showIn('');
  } else if (terrain) {
    showIn(terrain.palette);
  } else if (shown === '') {
    showIn('grey');
  }
  return { terrain: terrain ? terrain.name : null, colours };
}

// Tells the page what the flight that just started flies over (its 65,536 bytes, the built-in
// terrain it is, whether it has a picture's colours) and the look it is shown in, with the
// tables of terrains and palettes the first time, then runs it.
let looksSent = false;
function started(still, replay, palette) {
  host.steerPressed = 0;
  const { terrain, colours } = startLook(palette);
  const flown = flight._WebDetailImage();
  postMessage({
    type: 'started', still, replay, detail: flight.HEAPU8.slice(flown, flown + kDetailBytes),
    terrain, colours, palette: shown, looks: looksSent ? null : looks,
  });
  looksSent = true;
  pacing.running = true;
  pacing.wakes = 0;
  wakeNow();
}

// Starts the flight from its first frame over `detail` (the bytes of "pic.raw", or null when the
// page has none: the module then flies its built-in terrain), or over the built-in terrain
// `terrain` (an index) when given, in the look `palette` asks for (see startLook); or only shows
// its first drawn image when `still`.
function start(detail, still, palette, terrain) {
  cancelWake();
  pacing.running = false;
  host.stopRequested = false;
  host.still = still;
  const fs = flight.FS;
  if (fs.analyzePath('pic.raw').exists) {
    fs.unlink('pic.raw');
  }
  if (detail) {
    fs.writeFile('pic.raw', new Uint8Array(detail));
  }
  if (!(terrain === undefined ? flight._StartWebFlight() : flight._StartWebTerrain(terrain))) {
    postMessage({ type: 'failed', reason: 'canvas' });
    return;
  }
  started(still, false, palette);
}

// Replays the flight record `bytes` from its first frame, in the look `palette` asks for, or
// only shows its first drawn image when `still`; true once it flies. When the module refuses it,
// the page is told why (a phrase to follow the record's `name`), and whether nothing else was
// asked for (`alone`), and whatever flies goes on.
function replay(bytes, name, alone, palette, still) {
  const record = new Uint8Array(bytes);
  const input = flight._malloc(Math.max(1, record.length));
  let accepted = false;
  try {
    flight.HEAPU8.set(record, input);
    host.stopRequested = false;
    host.still = still;
    accepted = flight._StartWebReplay(input, record.length);
  } finally {
    flight._free(input);
  }
  if (!accepted) {
    postMessage({
      type: 'refused', name, alone, why: flight.UTF8ToString(flight._WebReplayRefusal()),
    });
    return false;
  }
  cancelWake();
  started(still, true, palette);
  return true;
}

// The record of the flight so far, for the page to save or share as `purpose` says.
function sendRecord(purpose) {
  const size = flight._WebSaveRecord();
  const at = flight._WebSavedRecord();
  const bytes = flight.HEAPU8.slice(at, at + size);
  postMessage({ type: 'record', purpose, bytes, builtin: Boolean(flight._WebFlightOverBuiltin()) },
      [bytes.buffer]);
}

async function saveFrame() {
  const blob = await host.canvas.convertToBlob({ type: 'image/png' });
  postMessage({ type: 'frame-png', blob });
}

function handle(message) {
  if (message.type === 'start') {
    // A shared flight goes first; the flight over the page's terrain when it is refused.
    if (!(message.replay &&
          replay(message.replay, message.replayName, false, message.palette,
              Boolean(message.still)))) {
      start(message.pixels ? fitPicture(message.pixels) : message.detail, Boolean(message.still),
          message.palette);
    }
  } else if (message.type === 'terrain') {
    start(null, Boolean(message.still), undefined, message.terrain);
  } else if (message.type === 'palette') {
    showIn(message.palette);
  } else if (message.type === 'replay') {
    replay(message.bytes, message.name, true, message.palette, Boolean(message.still));
  } else if (message.type === 'automatic') {
    flight._WebBackToAutomatic();
  } else if (message.type === 'record') {
    sendRecord(message.purpose);
  } else if (message.type === 'stop') {
    host.stopRequested = true;
    wakeNow();
  } else if (message.type === 'save-frame') {
    saveFrame().catch(() => postMessage({ type: 'frame-png', blob: null }));
  }
}

// What went wrong when the module did not load, for the page to word: the `file`, and what
// came back for it (`status` and `statusText`; its `type` with `invalid`, the compiler's
// complaint), `lost` when the connection broke, `threw` when the loaded module failed, or
// `probe` when the page has to ask the server itself (importScripts says nothing of why).
function loadFailure(error) {
  if (error && error.file) {
    return error;
  }
  return { file: 'flyover-web.js', threw: String((error && error.message) || error) };
}

// The module's compiled flyover-web.wasm, fetched here rather than by the module's loader so
// that a failure says what the server answered: compiled as it downloads when it comes as
// application/wasm, from its bytes under any other type.
async function instantiate(imports) {
  const file = 'flyover-web.wasm';
  let response;
  try {
    response = await fetch(file, { credentials: 'same-origin' });
  } catch (error) {
    throw { file, lost: true };
  }
  if (!response.ok) {
    throw { file, status: response.status, statusText: response.statusText };
  }
  const type = response.headers.get('Content-Type') || '';
  try {
    if (type.split(';')[0].trim().toLowerCase() === 'application/wasm') {
      return await WebAssembly.instantiateStreaming(response, imports);
    }
    return await WebAssembly.instantiate(await response.arrayBuffer(), imports);
  } catch (error) {
    if (error instanceof WebAssembly.CompileError || error instanceof WebAssembly.LinkError) {
      throw { file, type, invalid: error.message };
    }
    throw { file, lost: true };
  }
}

// Resolves once the module is ready, or rejects with its loadFailure.
function loadModule() {
  try {
    importScripts('flyover-web.js');
  } catch (error) {
    return Promise.reject(error.name === 'NetworkError' ? { file: 'flyover-web.js', probe: true } :
                                                         loadFailure(error));
  }
  let wasmFailed = null;
  const wasmFailure = new Promise((resolve, reject) => {
    wasmFailed = reject;
  });
  const module = createFlightModule({
    instantiateWasm(imports, receive) {
      instantiate(imports).then((result) => receive(result.instance, result.module), wasmFailed);
      return {};
    },
  });
  return Promise.race([wasmFailure, module]).then((ready) => {
    flight = ready;
    looks = readLooks();
  });
}

const loaded = loadModule();
const failed = (error) => postMessage({ type: 'failed', reason: 'module', failure: loadFailure(error) });
loaded.catch(failed);

onmessage = (event) => {
  const message = event.data;
  if (message.type === 'key') {
    host.escapeDown = message.down;
    if (message.down) {
      wakeNow();
    }
  } else if (message.type === 'steer') {
    // Read by the module at the next frame: nothing wakes for it.
    host.steerPressed |= message.keys & ~host.steerKeys;
    host.steerKeys = message.keys;
    host.steerAxes = message.axes;
  } else if (message.type === 'visible') {
    pacing.visible = message.visible;
    if (message.visible) {
      wakeNow();
    } else {
      cancelWake();
    }
  } else {
    if (message.canvas) {
      host.canvas = message.canvas;
    }
    // The failure posted while the module loaded can come before the page listens; each
    // later message is answered with it again.
    loaded.then(() => handle(message)).catch(failed);
  }
};

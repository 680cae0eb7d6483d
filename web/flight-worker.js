// The flight's Web Worker: it runs the module's start-up and then its frame loop one pass after
// another, each pass a task of its own, so Escape and a new detail image from the page arrive
// between passes. It draws into the page's canvas, handed over as an OffscreenCanvas.
'use strict';
importScripts('flyover-web.js');

// What display/browser.js reaches from the module.
const host = {
  escapeDown: false,
  canvas: null,
  context: null,
  image: null,
  imageBytes: 0,
  openCanvas(width, height) {
    if (!this.canvas) {
      return false;
    }
    this.canvas.width = width;
    this.canvas.height = height;
    this.context = this.canvas.getContext('2d', { alpha: false });
    this.image = new ImageData(width, height);
    this.imageBytes = width * height * 4;
    return true;
  },
  putImage(rgba) {
    this.image.data.set(rgba);
    this.context.putImageData(this.image, 0, 0);
  },
  reportFrame(tick, presentedImage, presentedElapsedMs, renderMs) {
    postMessage({ type: 'frame', tick, presentedImage, presentedElapsedMs, renderMs });
  },
  reportEnded() {
    postMessage({ type: 'ended' });
  },
};
globalThis.flyoverHost = host;

let flight = null;
let passing = false;

// A message on a channel runs as the next task at once: no timer, so no minimum delay between
// passes, and the page's messages still get their turn.
const passes = new MessageChannel();
passes.port1.onmessage = () => {
  if (flight._RunWebFramePass()) {
    passes.port2.postMessage(null);
  } else {
    passing = false;
  }
};

// Starts the flight from its first frame over `detail` (the bytes of "pic.raw", or null when the
// page has none: the module then creates the file empty and flies over the all-zero image).
function start(detail) {
  const fs = flight.FS;
  if (fs.analyzePath('pic.raw').exists) {
    fs.unlink('pic.raw');
  }
  if (detail) {
    fs.writeFile('pic.raw', new Uint8Array(detail));
  }
  if (!flight._StartWebFlight()) {
    postMessage({ type: 'failed' });
    return;
  }
  postMessage({ type: 'started' });
  if (!passing) {
    passing = true;
    passes.port2.postMessage(null);
  }
}

const loaded = createFlightModule().then((module) => {
  flight = module;
});

onmessage = (event) => {
  const message = event.data;
  if (message.type === 'key') {
    host.escapeDown = message.down;
  } else if (message.type === 'start') {
    if (message.canvas) {
      host.canvas = message.canvas;
    }
    loaded.then(() => start(message.detail));
  }
};

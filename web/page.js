// The page's script: it fetches the detail image, hands the canvas to the flight's worker, sizes
// the canvas by whole device pixels, passes Escape, Stop, the steering and the page's visibility
// in, restarts the flight over a dropped or picked file or a chosen built-in terrain, shows it in
// the chosen palette, saves and shares the flight's record, replays a shared or dropped one, and
// shows what the worker reports.
'use strict';

(() => {
  // index.html's first script says why when one of the page's scripts did not load; nothing
  // flies then.
  if ((window.flyoverEarly || {}).scriptFailed) {
    return;
  }
  const kSide = flyoverPicture.side;
  const kDetailBytes = flyoverPicture.detailBytes;  // the rest of a longer file is not read
  const kStatsFrames = 50;
  const kReportedFrames = 2000;
  const kScaleKey = 'flyover.scale';
  const kMotionKey = 'flyover.motion';  // 'fly' or 'still': the choice made under reduced motion

  const $ = (id) => document.getElementById(id);
  const canvas = $('flight');
  const stage = $('stage');
  const state = $('state');
  const stats = $('stats');
  const scale = $('scale');
  const controls = $('controls');
  const detailInput = $('detail');
  const stopButton = $('stop');
  const fullscreenButton = $('fullscreen');
  const saveDetailButton = $('save-detail');
  const saveFrameButton = $('save-frame');
  const automaticButton = $('automatic');
  const saveFlightButton = $('save-flight');
  const shareButton = $('share');
  const shareLink = $('share-link');
  const modeBadge = $('mode');
  const recordNote = $('record');
  const paletteSelect = $('palette');
  const terrainChooser = $('terrain-chooser');
  const terrainShown = $('terrain-name');
  const terrainList = $('terrains');
  // A flight record's first bytes (render/flight_record.h), and where a link holds one.
  const kRecordMagic = 'FLYR';
  const kLinkKey = 'flight';
  const kPaletteKey = 'palette';  // a link's palette, beside its record
  // The palette chooser's value for a picture's own colours: no palette's name is empty.
  const kOwnColours = '';
  const kModeSaid = { automatic: '', steered: 'Steering', replay: 'Replay' };

  // What the flight has done, for the page's own display and for tests: every frame's start
  // tick, which rendered image it presented (0 is the black first one), that image's elapsedMs,
  // and how many times the worker woke since the frame before; and when the first drawn image
  // reached the canvas, in milliseconds since the page's navigation began.
  // How the flight is flown (mode: automatic, steered or replay), whether it is a replay, and the
  // last link Share made; the built-in terrain it is over (null for a file of its own), whether it
  // has a picture's colours, and the palette shown ('' for the picture's colours).
  const flyover = {
    starts: 0, ended: false, failed: false, frames: [], renderMs: [], firstImageMs: null,
    mode: 'automatic', replay: false, link: null, terrain: null, colours: false, palette: 'grey',
  };
  window.flyover = flyover;

  function showState(text) {
    state.textContent = text;
    layout();
  }

  // Why the flight cannot run here, or null when it can.
  function missing() {
    if (location.protocol === 'file:') {
      return 'This page has to be served by a web server: browsers do not start its worker ' +
          'from a file. Serve its folder, for instance with tools/web.sh, and open ' +
          'http://127.0.0.1:8256/.';
    }
    if (typeof Worker === 'undefined' || typeof OffscreenCanvas === 'undefined' ||
        typeof WebAssembly === 'undefined' || !canvas.transferControlToOffscreen) {
      return 'flyover needs a browser from the last few years: one with Web Workers, ' +
          'OffscreenCanvas and WebAssembly.';
    }
    return null;
  }

  // The canvas keeps the frame's 256x256 pixels; its box is a whole number of device pixels for
  // each of them and starts on a device pixel, so that the browser's nearest-neighbour scaling
  // (image-rendering: pixelated) shows each frame pixel as a square of whole device pixels. In
  // full screen it is as large as fits, centred; otherwise by the chosen scale, where Fit is the
  // largest that fits the window beside the controls (landscape) or above them (portrait).
  const kNumber = new Intl.NumberFormat('en', { maximumFractionDigits: 1, useGrouping: false });

  // The device pixels a frame pixel for a chosen scale: the CSS multiple, rounded down.
  const chosenFactor = (value, ratio) => Math.max(1, Math.floor(Number(value) * ratio + 1e-6));

  // Fit's factor: the largest whose canvas fits the window beside the side column's least width,
  // or above the status line and the controls.
  function fitFactor(ratio) {
    const body = getComputedStyle(document.body);
    const room = stage.getBoundingClientRect();
    // Beside the flight, the side column keeps its least width (that of its items) and the gap.
    const side = parseFloat(getComputedStyle(controls).minWidth) || 0;
    const beside = side > 0 ? side + parseFloat(body.columnGap) : 0;
    const below = side > 0 ? 0 : controls.getBoundingClientRect().bottom - room.bottom;
    const width = document.documentElement.clientWidth - (room.left + window.scrollX) - beside -
        parseFloat(body.marginRight);
    const height = window.innerHeight - (room.top + window.scrollY) - below -
        parseFloat(body.marginBottom);
    return Math.max(1, Math.floor((Math.min(width, height) * ratio) / kSide));
  }

  function layout() {
    const ratio = window.devicePixelRatio || 1;
    // Each factor's label says what it shows: device pixels a frame pixel, and CSS pixels a side.
    for (const option of scale.options) {
      if (option.value !== 'fit') {
        const factor = chosenFactor(option.value, ratio);
        option.textContent = `${factor}× · ${kNumber.format((factor * kSide) / ratio)} px`;
      }
    }
    const full = document.fullscreenElement === stage;
    let factor;
    if (full) {
      factor = Math.max(1,
          Math.floor((Math.min(stage.clientWidth, stage.clientHeight) * ratio) / kSide));
    } else if (scale.value === 'fit') {
      factor = fitFactor(ratio);
    } else {
      factor = chosenFactor(scale.value, ratio);
    }
    const size = (factor * kSide) / ratio;
    canvas.style.width = `${size}px`;
    canvas.style.height = `${size}px`;
    // In full screen centred on black, otherwise where the page puts it.
    let [baseLeft, baseTop] = [0, 0];
    if (full) {
      baseLeft = Math.max(0, Math.floor((stage.clientWidth * ratio - factor * kSide) / 2) / ratio);
      baseTop = Math.max(0, Math.floor((stage.clientHeight * ratio - factor * kSide) / 2) / ratio);
    }
    canvas.style.left = `${baseLeft}px`;
    canvas.style.top = `${baseTop}px`;
    // NOTE: layout places boxes at multiples of 1/64 CSS pixel (Chromium) or 1/60 (Firefox), so
    // the shift is the least such step that puts the corner on a device pixel, tried in each unit
    // until the box lands there.
    const onGrid = (at) => Math.abs(at * ratio - Math.round(at * ratio)) < 1e-3;
    const shift = (at, unit) => {
      for (let step = 0; step < unit * 8; ++step) {
        if (onGrid(at + step / unit)) {
          return step / unit;
        }
      }
      return 0;
    };
    const box = canvas.getBoundingClientRect();
    const [left, top] = [box.left + window.scrollX, box.top + window.scrollY];
    for (const unit of [64, 60]) {
      canvas.style.left = `${baseLeft + shift(left, unit)}px`;
      canvas.style.top = `${baseTop + shift(top, unit)}px`;
      const placed = canvas.getBoundingClientRect();
      if (onGrid(placed.left + window.scrollX) && onGrid(placed.top + window.scrollY)) {
        return;
      }
    }
  }

  // The value stored under `key`, or null where storage is off.
  function remembered(key) {
    try {
      return localStorage.getItem(key);
    } catch (error) {
      return null;
    }
  }

  function remember(key, value) {
    try {
      localStorage.setItem(key, value);
    } catch (error) {
      // Not remembered; the choice still holds for this visit.
    }
  }

  // The service worker, registered once this page has all of its files (its flight started or
  // failed). A newer build's worker installs beside the one serving this page, and is told to
  // take over when it is complete: this page keeps flying what it loaded, says that a new
  // version is ready, and the next load is the new build.
  let updatesWatched = false;
  function watchForUpdates() {
    if (updatesWatched || !('serviceWorker' in navigator) || !window.isSecureContext) {
      return;
    }
    updatesWatched = true;
    const container = navigator.serviceWorker;
    const replacing = Boolean(container.controller);
    container.addEventListener('controllerchange', () => {
      $('update').hidden = !replacing;
    });
    const takeOverWhenInstalled = (next) => {
      if (next.state === 'installed') {
        next.postMessage('take-over');
      } else {
        next.addEventListener('statechange', () => takeOverWhenInstalled(next), { once: true });
      }
    };
    container.register('sw.js', { updateViaCache: 'none' }).then((registration) => {
      for (const next of [registration.waiting, registration.installing]) {
        if (next) {
          takeOverWhenInstalled(next);
        }
      }
      registration.addEventListener('updatefound', () => {
        takeOverWhenInstalled(registration.installing);
      });
      return replacing ? registration.update() : null;
    }).catch(() => {});
  }
  $('reload').addEventListener('click', () => location.reload());

  const why = missing();
  if (why) {
    showState(why);
    return;
  }

  // Started by index.html's first script.
  const early = window.flyoverEarly || {};
  const worker = early.worker || null;
  if (!worker) {
    showState('The flight could not start: this browser refused to start its worker. ' +
        'Serve the page from a web server, for instance with tools/web.sh.');
    return;
  }

  // Starts wait for one another, so a file picked before pic.raw has arrived is flown after it.
  let queue = Promise.resolve();
  function enqueue(task) {
    queue = queue.then(task).catch((error) => showState(`Something went wrong: ${error.message}`));
  }

  // What each start sent is flying over, until the worker says it started.
  const pending = [];
  let handedOver = false;
  let flying = false;
  let currentDetail = null;
  let currentName = '';

  // Under prefers-reduced-motion the page shows each flight's first image and waits for Fly,
  // unless Fly was the choice made on an earlier visit; Fly and Stop are remembered.
  const reducedMotion = Boolean(window.matchMedia &&
      window.matchMedia('(prefers-reduced-motion: reduce)').matches);
  let still = reducedMotion && remembered(kMotionKey) !== 'fly';
  let shownStill = false;
  function chooseMotion(choice) {
    if (reducedMotion) {
      still = choice === 'still';
      remember(kMotionKey, choice);
    }
  }

  function post(message, said) {
    pending.push(said);
    message.still = still;
    const transfer = [];
    if (message.pixels) {
      transfer.push(message.pixels.rgba.buffer);
    }
    if (!handedOver) {
      message.canvas = canvas.transferControlToOffscreen();
      transfer.push(message.canvas);
      handedOver = true;
    }
    worker.postMessage(message, transfer);
  }

  // The name a replay is shown by, from the link or the file it came from, and the record last
  // sent to be replayed; a replay shown still, as its first image, is that record's until Fly
  // plays it.
  let replayName = 'the shared flight';
  let replayBytes = null;
  let stillReplay = null;

  function startFromFile(file) {
    if (!file) {
      return;
    }
    enqueue(async () => {
      const head = new Uint8Array(await file.slice(0, kRecordMagic.length).arrayBuffer());
      if (String.fromCharCode(...head) === kRecordMagic) {
        replayName = file.name;
        replayBytes = await file.arrayBuffer();
        pending.push(file.name);
        worker.postMessage({ type: 'replay', bytes: replayBytes, name: file.name, still });
        return;
      }
      const result = await flyoverPicture.load(file);
      if (result.refused) {
        showState(`${file.name}: ${result.refused}; ` +
            `${flying ? 'the flight goes on' : 'nothing has changed'}.`);
        return;
      }
      post({ type: 'start', pixels: result.pixels, detail: result.detail },
          `Flying over ${file.name}: ${result.said}.`);
    });
  }

  function flyAgain() {
    if (shownStill && stillReplay) {
      const bytes = stillReplay;
      enqueue(() => {
        pending.push(replayName);
        worker.postMessage({
          type: 'replay', bytes, name: replayName, still, palette: flyover.palette,
        });
      });
      return;
    }
    enqueue(() => post({
      type: 'start', detail: currentDetail && currentDetail.slice().buffer,
      palette: flyover.palette,
    }, currentName));
  }

  // The module's built-in terrains and palettes (see flight-worker.js), from the first start.
  let looks = null;

  // The chooser's button for each built-in terrain, its thumbnail (made by tools/web.sh) loaded
  // only once the chooser is first opened.
  function showLooks(tables) {
    looks = tables;
    for (const palette of looks.palettes) {
      paletteSelect.append(new Option(palette.name, palette.name));
      paletteSelect.lastChild.title = palette.what;
    }
    paletteSelect.value = flyover.palette;
    paletteSelect.disabled = false;
    looks.terrains.forEach((terrain, index) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'terrain';
      button.dataset.terrain = terrain.name;
      button.title = terrain.what;
      const thumbnail = document.createElement('img');
      thumbnail.alt = '';
      thumbnail.width = 64;
      thumbnail.height = 64;
      thumbnail.dataset.src = `terrain-${terrain.name}.png`;
      button.append(thumbnail, terrain.name);
      button.addEventListener('click', () => {
        terrainChooser.open = false;
        enqueue(() => post({ type: 'terrain', terrain: index },
            `Flying over the built-in terrain ${terrain.name}: ${terrain.what}.`));
      });
      terrainList.append(button);
    });
  }
  terrainChooser.addEventListener('toggle', () => {
    for (const thumbnail of terrainList.querySelectorAll('img[data-src]')) {
      thumbnail.src = thumbnail.dataset.src;
      delete thumbnail.dataset.src;
    }
  });

  // The chooser names the terrain flown and marks its button; the palette chooser offers a
  // picture's colours only while its flight has them.
  function showTerrain() {
    terrainShown.textContent = flyover.terrain ?? 'a file of its own';
    for (const button of terrainList.children) {
      button.setAttribute('aria-pressed', String(button.dataset.terrain === flyover.terrain));
    }
    const own = paletteSelect.querySelector('option[value=""]');
    if (flyover.colours && !own) {
      paletteSelect.prepend(new Option('the picture\'s own', kOwnColours));
    } else if (!flyover.colours && own) {
      own.remove();
    }
    paletteSelect.value = flyover.palette;
  }

  function stop() {
    worker.postMessage({ type: 'stop' });
  }

  function toggle() {
    if (flying && !shownStill) {
      chooseMotion('still');
      stop();
    } else if (flyover.starts > 0) {
      chooseMotion('fly');
      flyAgain();
    }
  }

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  function showStats() {
    if (stats.hidden) {
      return;
    }
    const frames = flyover.frames.slice(-kStatsFrames);
    const times = flyover.renderMs.slice(-kStatsFrames);
    if (times.length === 0) {
      return;
    }
    const span = (frames[frames.length - 1].tick - frames[0].tick) >>> 0;
    const rate = span > 0 ? (1000 * (frames.length - 1)) / span : 0;
    const last = frames[frames.length - 1];
    const mean = times.reduce((a, b) => a + b, 0) / times.length;
    stats.textContent = `${rate.toFixed(1)} frames a second · frame ${last.presentedImage} · ` +
        `elapsedMs ${last.presentedElapsedMs} · drawn in ${times[times.length - 1].toFixed(2)} ms ` +
        `(mean ${mean.toFixed(2)}, worst ${Math.max(...times).toFixed(2)} over ${times.length})`;
  }

  // What the server answered for `file`, in the terms of a worker's load failure (see
  // flight-worker.js): asked again, as a failed script load tells the page nothing of why.
  async function probe(file) {
    try {
      const response = await fetch(file, { cache: 'no-store' });
      const type = response.headers.get('Content-Type') || '';
      if (!response.ok) {
        return { file, status: response.status, statusText: response.statusText };
      }
      return /^(text|application)\/(x-)?(java|ecma)script\b/i.test(type) ? { file } :
        { file, type };
    } catch (error) {
      return { file, lost: true };
    }
  }

  // Why the flight could not start, from a worker's load failure: the file, and what the server
  // sent for it or what became of the connection; the browser is blamed only by missing().
  async function failureText(failure) {
    const said = failure && failure.probe ? await probe(failure.file) : failure || {};
    const lead = 'The flight could not start:';
    const type = said.type ? `came as ${said.type}` : 'came with no type';
    if (said.lost) {
      return `${lead} the connection to the site was lost while loading ${said.file}. Reload ` +
          'the page once the site can be reached again.';
    }
    if (said.status) {
      return `${lead} ${said.file} could not be loaded: ${said.status} ${said.statusText}`.trim() +
          '. The site is missing a file or refused it.';
    }
    if (said.invalid) {
      return `${lead} ${said.file} is not a WebAssembly module (it ${type}): ${said.invalid}`;
    }
    if (said.type !== undefined) {
      return `${lead} ${said.file} ${type}, not as JavaScript: the site's server gives it the ` +
          'wrong type.';
    }
    if (said.threw) {
      return `${lead} its WebAssembly module did not load (${said.file}: ${said.threw}). ` +
          'Reload the page.';
    }
    return `${lead} ${said.file || 'its WebAssembly module'} did not load. Reload the page.`;
  }

  // Shows `text` on the record's line, or hides it for null.
  function showRecordNote(text) {
    recordNote.hidden = text === null;
    recordNote.textContent = text || '';
    layout();
  }

  // base64url without padding, as a link's fragment holds a record; decoding gives null for
  // anything else.
  function toBase64Url(bytes) {
    let binary = '';
    for (const byte of bytes) {
      binary += String.fromCharCode(byte);
    }
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) {
      return null;
    }
    try {
      return Uint8Array.from(atob(text.replace(/-/g, '+').replace(/_/g, '/')),
          (c) => c.charCodeAt(0));
    } catch (error) {
      return null;
    }
  }

  // The record in this page's link (#flight=...), undefined when it holds none and null when it
  // holds one that is not base64url.
  function linkedRecord() {
    const fragment = new URLSearchParams(location.hash.slice(1));
    return fragment.has(kLinkKey) ? fromBase64Url(fragment.get(kLinkKey)) : undefined;
  }

  // The palette named beside the record in this page's link (&palette=...), or undefined; the
  // worker shows a name not in its table as if none were given.
  function linkedPalette() {
    const fragment = new URLSearchParams(location.hash.slice(1));
    return fragment.get(kPaletteKey) || undefined;
  }

  // A link to the page that replays `bytes`, in the palette shown unless it is the terrain's own.
  function linkFor(bytes) {
    const url = new URL(location.href);
    const terrain = looks && looks.terrains.find((t) => t.name === flyover.terrain);
    const palette = terrain && flyover.palette !== terrain.palette ?
      `&${kPaletteKey}=${flyover.palette}` : '';
    url.hash = `${kLinkKey}=${toBase64Url(bytes)}${palette}`;
    return url.href;
  }

  // Puts `link` in the clipboard where the browser allows it, else shows it to be copied.
  function share(link) {
    flyover.link = link;
    const shown = () => {
      shareLink.value = link;
      shareLink.hidden = false;
      shareLink.select();
      showRecordNote('The link to this flight is below, selected: copy it to share the flight.');
    };
    if (!navigator.clipboard || !window.isSecureContext) {
      shown();
      return;
    }
    navigator.clipboard.writeText(link).then(() => {
      shareLink.hidden = true;
      showRecordNote('A link to this flight is in the clipboard: opening it replays the flight.');
    }, shown);
  }

  // The badge shows a steered flight or a replay, and Automatic is there while steering.
  function showMode(mode) {
    flyover.mode = mode;
    modeBadge.textContent = kModeSaid[mode];
    modeBadge.dataset.mode = mode;
    modeBadge.hidden = mode === 'automatic';
    automaticButton.hidden = mode !== 'steered';
    layout();
  }

  worker.onmessage = (event) => {
    const message = event.data;
    if (message.type === 'started') {
      flyover.starts += 1;
      flyover.ended = false;
      flyover.frames = [];
      flyover.renderMs = [];
      flying = true;
      flyover.replay = message.replay;
      flyover.terrain = message.terrain;
      flyover.colours = message.colours;
      flyover.palette = message.palette;
      if (message.looks) {
        showLooks(message.looks);
      }
      showTerrain();
      currentDetail = message.detail;
      currentName = pending.shift();
      if (message.replay) {
        currentName = `Replaying ${replayName}: it stops at its last frame.`;
      }
      shownStill = message.still;
      stillReplay = message.replay && message.still ? replayBytes : null;
      stopButton.textContent = shownStill ? 'Fly' : 'Stop';
      for (const button of [stopButton, saveDetailButton, saveFrameButton, saveFlightButton,
        shareButton]) {
        button.disabled = false;
      }
      showState(shownStill ? `${currentName} Its first image, still, as this device asks for ` +
          `reduced motion: Fly starts the ${message.replay ? 'replay' : 'flight'}.` : currentName);
      watchForUpdates();
    } else if (message.type === 'frame') {
      flyover.frames.push({
        tick: message.tick,
        presentedImage: message.presentedImage,
        presentedElapsedMs: message.presentedElapsedMs,
        wakes: message.wakes,
      });
      if (message.presentedImage > 0) {
        flyover.renderMs.push(message.renderMs);
        flyover.firstImageMs ??= performance.now();
      }
      if (flyover.frames.length > kReportedFrames) {
        flyover.frames.splice(0, flyover.frames.length - kReportedFrames);
        flyover.renderMs.splice(0, Math.max(0, flyover.renderMs.length - kReportedFrames));
      }
      showStats();
      steer.pollGamepad();
    } else if (message.type === 'ended') {
      flyover.ended = true;
      flying = false;
      if (!shownStill) {
        stopButton.textContent = 'Fly again';
        showState(`${flyover.replay ? 'The replay' : 'The flight'} has ended. Fly again, tap the ` +
            'flight, or drop or pick a file to fly again.');
      }
    } else if (message.type === 'failed') {
      pending.shift();
      flyover.failed = true;
      flying = false;
      stopButton.disabled = true;
      if (message.reason === 'canvas') {
        showState('The flight could not start: this browser gave no canvas to draw on.');
      } else {
        failureText(message.failure).then(showState);
      }
      watchForUpdates();
    } else if (message.type === 'mode') {
      showMode(message.mode);
    } else if (message.type === 'refused') {
      if (message.alone) {
        pending.shift();
      }
      showRecordNote(`${message.name} ${message.why}; ` +
          `${flying || !message.alone ? 'the automatic flight goes on' : 'nothing has changed'}.`);
    } else if (message.type === 'record') {
      if (message.bytes.length === 0) {
        showRecordNote('The flight has no frame to keep yet.');
      } else if (message.purpose === 'save') {
        download(new Blob([message.bytes]), 'flyover.flight');
      } else if (!message.builtin) {
        showRecordNote('Share needs a built-in terrain, and this flight is over a file of its ' +
            'own; Save flight still keeps it.');
      } else {
        share(linkFor(message.bytes));
      }
    } else if (message.type === 'frame-png' && message.blob) {
      download(message.blob, `flyover-frame-${flyover.frames.at(-1)?.presentedImage ?? 0}.png`);
    }
  };
  // The worker's own script did not load, or stopped it.
  worker.onerror = (event) => {
    event.preventDefault();
    flying = false;
    flyover.failed = true;
    stopButton.disabled = true;
    failureText({ file: 'flight-worker.js', probe: true }).then(showState);
    watchForUpdates();
  };
  if (early.workerError) {
    worker.onerror(early.workerError);
  }

  // Escape counts wherever the page has the keyboard focus; the worker reads the state in each
  // pass.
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
    } else if ((event.key === 'i' || event.key === 'I') && event.target.tagName !== 'INPUT' &&
               !event.ctrlKey && !event.metaKey && !event.altKey) {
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

  // A hidden page draws nothing: the worker sleeps until it shows again.
  const tellVisibility = () => worker.postMessage({ type: 'visible', visible: !document.hidden });
  document.addEventListener('visibilitychange', tellVisibility);
  if (document.hidden) {
    tellVisibility();
  }

  // The steering, read by the module at each frame; a drag on the flight is not a tap on it.
  const steer = flyoverSteer.create(canvas, (keys, axes) => {
    worker.postMessage({ type: 'steer', keys, axes });
  });
  stopButton.addEventListener('click', toggle);
  canvas.addEventListener('click', () => {
    if (!steer.dragged()) {
      toggle();
    }
  });
  automaticButton.addEventListener('click', () => worker.postMessage({ type: 'automatic' }));
  saveFlightButton.addEventListener('click', () => {
    worker.postMessage({ type: 'record', purpose: 'save' });
  });
  shareButton.addEventListener('click', () => {
    worker.postMessage({ type: 'record', purpose: 'share' });
  });
  fullscreenButton.hidden = !document.fullscreenEnabled;
  fullscreenButton.addEventListener('click', () => {
    stage.requestFullscreen().catch(() => showState('This browser would not go full screen.'));
  });
  document.addEventListener('fullscreenchange', layout);
  window.addEventListener('resize', layout);
  // What the status line and the controls say changes their size, and Fit's room with it.
  const resized = new ResizeObserver(() => layout());
  resized.observe(state);
  resized.observe(controls);

  const savedScale = remembered(kScaleKey);
  if (savedScale && [...scale.options].some((option) => option.value === savedScale)) {
    scale.value = savedScale;
  }
  scale.addEventListener('change', () => {
    remember(kScaleKey, scale.value);
    layout();
  });

  detailInput.addEventListener('change', () => {
    startFromFile(detailInput.files[0]);
    // Cleared, so that picking the same file again restarts the flight over it.
    detailInput.value = '';
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    startFromFile(event.dataTransfer.files[0]);
  });
  saveDetailButton.addEventListener('click', () => {
    download(new Blob([currentDetail || new Uint8Array(0)]), 'pic.raw');
  });
  saveFrameButton.addEventListener('click', () => worker.postMessage({ type: 'save-frame' }));
  // A palette chosen colours the flight from its next frame, and the flights after it.
  paletteSelect.addEventListener('change', () => {
    flyover.palette = paletteSelect.value;
    worker.postMessage({ type: 'palette', palette: paletteSelect.value });
  });

  stats.hidden = !new URLSearchParams(location.search).has('stats');
  layout();

  // The bytes the programs would read from "pic.raw" beside the page; null when there is none,
  // and the module then flies its built-in terrain, the shipped pic.raw's bytes.
  // A link's record, if any, is replayed first; refused, the flight over pic.raw starts.
  function startWithLink() {
    enqueue(async () => {
      const detail = await early.detail;
      const record = linkedRecord();
      const message = { type: 'start', detail: detail && detail.slice(0, kDetailBytes) };
      replayName = 'the shared flight';
      if (record === null) {
        showRecordNote('The shared flight in this link is not a flight record; the automatic ' +
            'flight goes on.');
      } else if (record) {
        message.replay = replayBytes = record.buffer;
        message.replayName = 'The shared flight';
        message.palette = linkedPalette();
      }
      post(message, detail ?
      `Flying over pic.raw: ${flyoverPicture.rawSaid(detail.byteLength)}.` :
      'Flying over the built-in terrain: there is no pic.raw beside the page.');
    });
  }
  startWithLink();
  // Another link opened in this page.
  window.addEventListener('hashchange', () => {
    if (linkedRecord() !== undefined) {
      showRecordNote(null);
      startWithLink();
    }
  });

})();

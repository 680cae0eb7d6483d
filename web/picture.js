// What a dropped or picked file is to the flight: a picture (PNG, JPEG, WebP, GIF), known by its
// first bytes and sized from its header before it is decoded, then scaled to 256x256 and made
// grey; or any other file, read as a raw detail image. Used by page.js.
'use strict';

const flyoverPicture = (() => {
  const kSide = 256;
  const kDetailBytes = kSide * kSide;
  // Pictures are decoded only within these sizes: a larger one could take more memory than a
  // page may have, a smaller one has too little in it to make terrain from.
  const kMaxSide = 16384;
  const kMaxPixels = 40000000;
  const kMinSide = 16;

  const number = (n) => n.toLocaleString('en-US');
  const bytes = (n) => `${number(n)} ${n === 1 ? 'byte' : 'bytes'}`;

  async function read(file, offset, length) {
    return new Uint8Array(await file.slice(offset, offset + length).arrayBuffer());
  }

  const text = (b, at, s) => String.fromCharCode(...b.subarray(at, at + s.length)) === s;
  const be16 = (b, at) => (b[at] << 8) | b[at + 1];
  const le16 = (b, at) => b[at] | (b[at + 1] << 8);
  const le24 = (b, at) => b[at] | (b[at + 1] << 8) | (b[at + 2] << 16);

  // The type of picture the first bytes name, or null for any other file.
  function sniff(b) {
    if (b.length >= 8 && text(b, 0, '\x89PNG\r\n\x1a\n')) {
      return 'PNG';
    }
    if (b.length >= 3 && b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff) {
      return 'JPEG';
    }
    if (b.length >= 6 && (text(b, 0, 'GIF87a') || text(b, 0, 'GIF89a'))) {
      return 'GIF';
    }
    if (b.length >= 12 && text(b, 0, 'RIFF') && text(b, 8, 'WEBP')) {
      return 'WebP';
    }
    return null;
  }

  // Width and height from a JPEG's first start-of-frame segment, or null.
  async function jpegSize(file) {
    let at = 2;
    for (let segments = 0; segments < 1000 && at + 9 <= file.size; ++segments) {
      const b = await read(file, at, 9);
      if (b[0] !== 0xff) {
        return null;
      }
      const marker = b[1];
      if (marker === 0xff) {
        at += 1;  // fill byte
        continue;
      }
      const isFrame = marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker);
      if (isFrame) {
        return { width: be16(b, 7), height: be16(b, 5) };
      }
      at += 2 + be16(b, 2);
    }
    return null;
  }

  // Width and height from the picture's header, or null when the header is not readable.
  async function headerSize(file, type, b) {
    if (type === 'PNG') {
      return b.length >= 24 && text(b, 12, 'IHDR') ?
        { width: b[16] * 2 ** 24 + (b[17] << 16) + be16(b, 18),
          height: b[20] * 2 ** 24 + (b[21] << 16) + be16(b, 22) } : null;
    }
    if (type === 'GIF') {
      return b.length >= 10 ? { width: le16(b, 6), height: le16(b, 8) } : null;
    }
    if (type === 'WebP') {
      if (text(b, 12, 'VP8 ') && b.length >= 30 && b[23] === 0x9d && b[24] === 0x01) {
        return { width: le16(b, 26) & 0x3fff, height: le16(b, 28) & 0x3fff };
      }
      if (text(b, 12, 'VP8L') && b.length >= 25 && b[20] === 0x2f) {
        const bits = b[21] | (b[22] << 8) | (b[23] << 16) | (b[24] << 24);
        return { width: (bits & 0x3fff) + 1, height: ((bits >>> 14) & 0x3fff) + 1 };
      }
      if (text(b, 12, 'VP8X') && b.length >= 30) {
        return { width: le24(b, 24) + 1, height: le24(b, 27) + 1 };
      }
      return null;
    }
    return jpegSize(file);
  }

  // True when every chunk of a PNG is whole and passes its check, up to its end chunk. Some
  // browsers decode a damaged PNG without a word, as far as it goes.
  async function pngIntact(file) {
    const b = new Uint8Array(await file.arrayBuffer());
    const view = new DataView(b.buffer);
    for (let at = 8; at + 12 <= b.length;) {
      const length = view.getUint32(at);
      if (at + 12 + length > b.length) {
        return false;
      }
      if (crc32(b.subarray(at + 4, at + 8 + length)) !== view.getUint32(at + 8 + length)) {
        return false;
      }
      if (text(b, at + 4, 'IEND')) {
        return true;
      }
      at += 12 + length;
    }
    return false;
  }

  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) {
      c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    }
    return c >>> 0;
  });
  function crc32(bytes) {
    let c = 0xffffffff;
    for (const byte of bytes) {
      c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    }
    return (c ^ 0xffffffff) >>> 0;
  }

  // The grey 256x256 picture, brighter being higher: the picture stretched over the square,
  // transparent parts dark, then the luma of each pixel.
  async function greyPicture(file) {
    const bitmap = await createImageBitmap(file);
    try {
      const canvas = new OffscreenCanvas(kSide, kSide);
      const context = canvas.getContext('2d');
      context.fillStyle = '#000';
      context.fillRect(0, 0, kSide, kSide);
      context.imageSmoothingEnabled = true;
      context.imageSmoothingQuality = 'high';
      context.drawImage(bitmap, 0, 0, kSide, kSide);
      const rgba = context.getImageData(0, 0, kSide, kSide).data;
      const grey = new Uint8Array(kDetailBytes);
      for (let i = 0; i < kDetailBytes; ++i) {
        const r = rgba[4 * i];
        const g = rgba[4 * i + 1];
        const b = rgba[4 * i + 2];
        grey[i] = (77 * r + 150 * g + 29 * b + 128) >> 8;
      }
      return grey;
    } finally {
      bitmap.close();
    }
  }

  // What a raw detail file of `size` bytes gives: the line that says so.
  function rawSaid(size) {
    if (size > kDetailBytes) {
      return `${bytes(size)}: the first ${number(kDetailBytes)} used`;
    }
    if (size === kDetailBytes) {
      return `${bytes(size)}: a whole detail image`;
    }
    return size === 0 ? 'an empty file: all zeros' : `${bytes(size)}: the rest is zeros`;
  }

  // What to fly over for `file`: { grey } for a picture, { detail } for a raw file, each with
  // `said`, the one line that tells what was done; or { refused } with the line that says why.
  async function load(file) {
    const head = await read(file, 0, 64);
    const type = sniff(head);
    if (!type) {
      return { detail: await file.slice(0, kDetailBytes).arrayBuffer(), said: rawSaid(file.size) };
    }
    const size = await headerSize(file, type, head);
    if (!size) {
      return { refused: `this ${type} has no readable header` };
    }
    const named = `a ${number(size.width)}\u00d7${number(size.height)} ${type}`;
    if (size.width > kMaxSide || size.height > kMaxSide || size.width * size.height > kMaxPixels) {
      return { refused: `${named} is too large to decode safely (at most ` +
          `${number(kMaxSide)} pixels a side and ${number(kMaxPixels / 1e6)} megapixels)` };
    }
    if (size.width < kMinSide || size.height < kMinSide) {
      return { refused: `${named} is too small to make terrain from (at least ` +
          `${kMinSide}\u00d7${kMinSide})` };
    }
    if (type === 'PNG' && !(await pngIntact(file))) {
      return { refused: `this ${type} could not be decoded: it is damaged` };
    }
    let grey;
    try {
      grey = await greyPicture(file);
    } catch (error) {
      return { refused: `this ${type} could not be decoded` };
    }
    return { grey, said: `${named}, fitted as terrain` };
  }

  return { load, rawSaid, side: kSide, detailBytes: kDetailBytes };
})();

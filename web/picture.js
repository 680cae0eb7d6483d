// What a dropped or picked file is to the flight: a picture (PNG, JPEG, WebP, GIF), known by its
// first bytes, sized from its header and checked whole before it is decoded, then decoded to its
// pixels as stored (no colour profile, gamma or EXIF orientation; PNG by png-decode.js, the rest
// by the browser) for the module to make grey as flyover-detail --from does; pictures that
// cannot decode the same everywhere (SVG, HEIC, AVIF) refused; or any other file, read as a raw
// detail image. Used by page.js.
'use strict';

const flyoverPicture = (() => {
  const kSide = @MAP_SIDE@;  // terrain/map.h's, put in by tools/web.sh
  const kDetailBytes = kSide * kSide;
  // Pictures are decoded only within these sizes, terrain/picture_grey.h's, put in by
  // tools/web.sh: a larger one could take more memory than a page may have, a smaller one has too
  // little in it to make terrain from.
  const kMaxSide = @PICTURE_MAX_SIDE@;
  const kMaxPixels = @PICTURE_MAX_PIXELS@;
  const kMinSide = @PICTURE_MIN_SIDE@;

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
    const start = text(b, 0, '\xef\xbb\xbf') ? 3 : 0;
    const lead = String.fromCharCode(...b.subarray(start)).trimStart();
    if (lead.startsWith('<?xml') || lead.startsWith('<svg')) {
      return 'SVG';
    }
    const brands = ['heic', 'heix', 'hevc', 'heim', 'heis', 'mif1', 'msf1', 'avif', 'avis'];
    if (b.length >= 12 && text(b, 4, 'ftyp') && brands.some((brand) => text(b, 8, brand))) {
      return 'HEIF';
    }
    return null;
  }

  // Why a picture of another kind cannot be flown, by its content or else its name; or null.
  function unusable(type, name) {
    if (type === 'SVG' || (!type && /\.svgz?$/i.test(name))) {
      return 'SVG pictures cannot be used: they have no fixed pixels';
    }
    if (type === 'HEIF' || (!type && /\.(heic|heif|avif)$/i.test(name))) {
      return 'HEIC, HEIF and AVIF pictures cannot be used: they do not decode to the same ' +
          'pixels everywhere';
    }
    return null;
  }

  // Width, height and components from a JPEG's first start-of-frame segment, or null.
  async function jpegSize(file) {
    let at = 2;
    for (let segments = 0; segments < 1000 && at + 10 <= file.size; ++segments) {
      const b = await read(file, at, 10);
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
        return { width: be16(b, 7), height: be16(b, 5), components: b[9] };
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

  // The JPEG without its EXIF and colour profile segments, or null unless every segment is
  // whole, each scan's data is followed by a marker, and the end-of-image marker comes after the
  // last scan: a browser may decode a truncated JPEG without a word, making up the rest.
  function plainJpeg(b) {
    const kept = [b.subarray(0, 2)];
    let at = 2;
    while (at + 2 <= b.length) {
      if (b[at] !== 0xff) {
        return null;
      }
      const marker = b[at + 1];
      if (marker === 0xff) {
        at += 1;  // fill byte
        continue;
      }
      if (marker === 0xd9) {
        kept.push(b.subarray(at, at + 2));
        return kept;
      }
      if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
        kept.push(b.subarray(at, at + 2));
        at += 2;
        continue;
      }
      if (at + 4 > b.length || at + 2 + be16(b, at + 2) > b.length || be16(b, at + 2) < 2) {
        return null;
      }
      let end = at + 2 + be16(b, at + 2);
      const exif = marker === 0xe1 && text(b, at + 4, 'Exif\0');
      const profile = marker === 0xe2 && text(b, at + 4, 'ICC_PROFILE\0');
      if (marker === 0xda) {
        // The scan's data runs to the next marker that is neither a stuffed zero nor a restart.
        while (end + 1 < b.length &&
            !(b[end] === 0xff && b[end + 1] !== 0 && !(b[end + 1] >= 0xd0 && b[end + 1] <= 0xd7))) {
          ++end;
        }
        if (end + 1 >= b.length) {
          return null;
        }
      }
      if (!exif && !profile) {
        kept.push(b.subarray(at, end));
      }
      at = end;
    }
    return null;
  }

  // True when a WebP's RIFF size is the file's and its chunks fill it exactly.
  function webpIntact(b) {
    const view = new DataView(b.buffer, b.byteOffset, b.byteLength);
    if (view.getUint32(4, true) !== b.length - 8) {
      return false;
    }
    let at = 12;
    while (at + 8 <= b.length) {
      const length = view.getUint32(at + 4, true);
      at += 8 + length + (length & 1);
    }
    return at === b.length;
  }

  // One array of all the bytes of `parts`.
  // NOTE: Firefox fails to decode a JPEG Blob made of several parts, so it is given one.
  function joined(parts) {
    const all = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    parts.reduce((at, part) => (all.set(part, at), at + part.length), 0);
    return all;
  }

  // The parts of a whole JPEG, WebP or GIF file the browser is to decode, or null when it is
  // damaged or truncated.
  function checkedParts(type, b) {
    if (type === 'JPEG') {
      return plainJpeg(b);
    }
    if (type === 'WebP') {
      return webpIntact(b) ? [b] : null;
    }
    return b.length > 0 && b[b.length - 1] === 0x3b ? [b] : null;  // the GIF trailer
  }

  // The picture's pixels, `width` x `height`, 4 bytes each (red, green, blue, alpha), decoded
  // by the browser without colour conversion or orientation.
  async function decodePixels(blob) {
    const bitmap = await createImageBitmap(blob,
        { colorSpaceConversion: 'none', imageOrientation: 'none', premultiplyAlpha: 'none' });
    try {
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const rgba = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
      return { width: bitmap.width, height: bitmap.height, rgba: new Uint8Array(rgba.buffer) };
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

  // What to fly over for `file`: { pixels } for a picture (as decodePixels gives them), { detail }
  // for a raw file, each with `said`, the one line that tells what was done; or { refused } with
  // the line that says why.
  async function load(file) {
    const head = await read(file, 0, 64);
    const type = sniff(head);
    const refused = unusable(type, file.name);
    if (refused) {
      return { refused };
    }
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
    if (size.components !== undefined && size.components !== 1 && size.components !== 3) {
      return { refused: 'JPEG pictures in CMYK cannot be used: they do not decode to the same ' +
          'colours everywhere' };
    }
    const whole = new Uint8Array(await file.arrayBuffer());
    if (type === 'PNG') {
      try {
        return { pixels: await flyoverPng.decode(whole), said: `${named}, fitted as terrain` };
      } catch (error) {
        return { refused: `this PNG could not be decoded: ${error.message}` };
      }
    }
    const parts = checkedParts(type, whole);
    if (!parts) {
      return { refused: `this ${type} could not be decoded: it is damaged or cut short` };
    }
    let pixels;
    try {
      pixels = await decodePixels(new Blob([joined(parts)], { type: `image/${type.toLowerCase()}` }));
    } catch (error) {
      return { refused: `this ${type} could not be decoded` };
    }
    return { pixels, said: `${named}, fitted as terrain` };
  }

  return { load, rawSaid, side: kSide, detailBytes: kDetailBytes };
})();

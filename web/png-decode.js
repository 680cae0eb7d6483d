// The page's own PNG decoder, so that a PNG gives the same pixels in every browser and in
// flyover-detail --from (libpng): every chunk's check, the chunk rules libpng keeps, the image
// data inflated by the browser (zlib) and unfiltered here, every colour type, bit depth and
// Adam7; 16-bit samples keep their high byte; gamma, colour profile and every other ancillary
// chunk but tRNS are skipped. Used by picture.js.
'use strict';

const flyoverPng = (() => {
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

  // Samples a pixel for each colour type: grey, -, RGB, palette index, grey and alpha, -, RGBA.
  const kChannels = [1, 0, 3, 1, 2, 0, 4];
  const kDepths = [[1, 2, 4, 8, 16], [], [8, 16], [1, 2, 4, 8], [8, 16], [], [8, 16]];
  // The Adam7 passes' first column, first row, column step and row step.
  const kPasses = [[0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4], [0, 2, 2, 4],
    [1, 0, 2, 2], [0, 1, 1, 2]];
  const kPieceBytes = 16384;  // compressed bytes handed to the inflater at a time

  const fail = (why) => {
    throw new Error(why);
  };

  // The header, palette, transparency and image data of the PNG `b` (its signature already
  // known), once every chunk up to the end chunk is whole, passes its check and is where it may be.
  function readChunks(b) {
    const view = new DataView(b.buffer, b.byteOffset, b.byteLength);
    let header = null;
    let palette = null;
    let transparency = null;
    const data = [];
    let dataEnded = false;
    for (let at = 8; ; ) {
      if (at + 12 > b.length || at + 12 + view.getUint32(at) > b.length) {
        fail('it is cut short');
      }
      const length = view.getUint32(at);
      const body = b.subarray(at + 8, at + 8 + length);
      if (crc32(b.subarray(at + 4, at + 8 + length)) !== view.getUint32(at + 8 + length)) {
        fail('a chunk fails its check');
      }
      const type = String.fromCharCode(...b.subarray(at + 4, at + 8));
      at += 12 + length;
      if (!/^[A-Za-z]{4}$/.test(type)) {
        fail('a chunk has an invalid name');
      }
      if ((header === null) !== (type === 'IHDR')) {
        fail('its header chunk is not first, or not alone');
      }
      if (data.length > 0 && type !== 'IDAT') {
        dataEnded = true;
      }
      if (type === 'IHDR') {
        header = readHeader(body);
      } else if (type === 'PLTE') {
        if (palette || data.length > 0 || length % 3 !== 0 || length === 0 || length > 768 ||
            !(header.colourType & 2)) {
          fail('its palette is misplaced or invalid');
        }
        palette = body;
      } else if (type === 'tRNS') {
        const lengths = { 0: 2, 2: 6 };
        const fits = header.colourType === 3 ?
          palette && length > 0 && length <= palette.length / 3 :
          lengths[header.colourType] === length;
        if (transparency || data.length > 0 || !fits) {
          fail('its transparency is misplaced or invalid');
        }
        transparency = body;
      } else if (type === 'IDAT') {
        if (dataEnded) {
          fail('its image data is split by other chunks');
        }
        if (header.colourType === 3 && !palette) {
          fail('it has no palette');
        }
        data.push(body);
      } else if (type === 'IEND') {
        if (data.length === 0) {
          fail('it has no image data');
        }
        return { header, palette, transparency, data };
      } else if (!(type.charCodeAt(0) & 0x20)) {
        fail(`it needs a chunk this decoder does not know (${type})`);
      }
    }
  }

  function readHeader(body) {
    const view = new DataView(body.buffer, body.byteOffset, body.byteLength);
    if (body.length !== 13) {
      fail('its header is invalid');
    }
    const header = { width: view.getUint32(0), height: view.getUint32(4), depth: body[8],
      colourType: body[9], interlaced: body[12] === 1 };
    if (header.width === 0 || header.height === 0 || header.width > 0x7fffffff ||
        header.height > 0x7fffffff || !(kDepths[header.colourType] || []).includes(header.depth) ||
        body[10] !== 0 || body[11] !== 0 || body[12] > 1) {
      fail('its header is invalid');
    }
    return header;
  }

  // Lays one unfiltered row of a pass (`line`) into `rgba`: row `y`, from column `x0` every
  // `xStep` columns, `count` pixels; `samples` holds the row's samples meanwhile.
  function layRow(png, line, samples, rgba, y, x0, xStep, count) {
    const { width, depth, colourType } = png.header;
    const channels = kChannels[colourType];
    const max = depth === 16 ? 0xffff : (1 << depth) - 1;
    for (let i = 0; i < count * channels; ++i) {
      samples[i] = depth === 16 ? (line[2 * i] << 8) | line[2 * i + 1] : depth === 8 ? line[i] :
        (line[(i * depth) >> 3] >> (8 - depth - ((i * depth) & 7))) & max;
    }
    // To 8 bits: the high byte of 16, low depths spread over 0 to 255 (each a whole number).
    const shift = depth === 16 ? 8 : 0;
    const scale = depth < 8 ? 255 / max : 1;
    const trns = png.transparency;
    const palette = png.palette;
    // A tRNS colour is compared at the picture's bit depth, as many bits of it as that has.
    const key = (c) => ((trns[2 * c] << 8) | trns[2 * c + 1]) & max;
    const keyed = trns && colourType === 0 ? key(0) : -1;
    const keyedRgb = trns && colourType === 2 ? [key(0), key(1), key(2)] : null;
    for (let n = 0, s = 0; n < count; ++n, s += channels) {
      const out = 4 * (y * width + x0 + n * xStep);
      if (colourType === 3) {
        // An index past the palette is opaque black; past the tRNS entries, opaque.
        const entry = 3 * samples[s];
        const known = entry < palette.length;
        rgba[out] = known ? palette[entry] : 0;
        rgba[out + 1] = known ? palette[entry + 1] : 0;
        rgba[out + 2] = known ? palette[entry + 2] : 0;
        rgba[out + 3] = trns && samples[s] < trns.length ? trns[samples[s]] : 255;
      } else if (channels <= 2) {
        const grey = (samples[s] >> shift) * scale;
        rgba[out] = rgba[out + 1] = rgba[out + 2] = grey;
        rgba[out + 3] = channels === 2 ? samples[s + 1] >> shift : samples[s] === keyed ? 0 : 255;
      } else {
        rgba[out] = samples[s] >> shift;
        rgba[out + 1] = samples[s + 1] >> shift;
        rgba[out + 2] = samples[s + 2] >> shift;
        rgba[out + 3] = channels === 4 ? samples[s + 3] >> shift : keyedRgb &&
            samples[s] === keyedRgb[0] && samples[s + 1] === keyedRgb[1] &&
            samples[s + 2] === keyedRgb[2] ? 0 : 255;
      }
    }
  }

  // Undoes a row's filter in place, given the row above (zeros for a pass's first row).
  function unfilter(filter, line, above, step) {
    const n = line.length;
    if (filter === 1) {
      for (let i = step; i < n; ++i) line[i] += line[i - step];
    } else if (filter === 2) {
      for (let i = 0; i < n; ++i) line[i] += above[i];
    } else if (filter === 3) {
      for (let i = 0; i < n; ++i) line[i] += ((i >= step ? line[i - step] : 0) + above[i]) >> 1;
    } else if (filter === 4) {
      for (let i = 0; i < n; ++i) {
        const a = i >= step ? line[i - step] : 0;
        const c = i >= step ? above[i - step] : 0;
        const p = a + above[i] - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - above[i]);
        const pc = Math.abs(p - c);
        line[i] += pa <= pb && pa <= pc ? a : pb <= pc ? above[i] : c;
      }
    } else if (filter !== 0) {
      fail('a row has an unknown filter');
    }
  }

  // The rows of each pass (one pass unless interlaced), as { y0, yStep, x0, xStep, count, rows,
  // bytes } for those that hold pixels.
  function passesOf(header) {
    const bits = kChannels[header.colourType] * header.depth;
    const list = header.interlaced ? kPasses : [[0, 0, 1, 1]];
    return list.map(([x0, y0, xStep, yStep]) => {
      const count = Math.ceil(Math.max(0, header.width - x0) / xStep);
      const rows = Math.ceil(Math.max(0, header.height - y0) / yStep);
      return { x0, y0, xStep, yStep, count, rows, bytes: Math.ceil((count * bits) / 8) };
    }).filter((pass) => pass.count > 0 && pass.rows > 0);
  }

  // The inflated image data of `parts`, piece by piece, to `consume`; fails on a damaged or
  // truncated stream, on bytes after its end, and as soon as it gives more than `expected`
  // bytes, before inflating further.
  async function inflate(parts, expected, consume) {
    const stream = new DecompressionStream('deflate');
    const writer = stream.writable.getWriter();
    const feeding = (async () => {
      for (const part of parts) {
        for (let at = 0; at < part.length; at += kPieceBytes) {
          await writer.ready;
          await writer.write(part.subarray(at, at + kPieceBytes));
        }
      }
      await writer.close();
    })();
    feeding.catch(() => {});  // its failure is the reader's too
    const reader = stream.readable.getReader();
    let total = 0;
    for (;;) {
      let piece;
      try {
        piece = await reader.read();
      } catch (error) {
        fail('its image data is damaged or cut short');
      }
      if (piece.done) {
        break;
      }
      total += piece.value.length;
      if (total > expected) {
        reader.cancel().catch(() => {});
        fail('it holds more image data than its size');
      }
      consume(piece.value);
    }
    if (total < expected) {
      fail('its image data is cut short');
    }
  }

  // The pixels of the PNG file `b` ({ width, height, rgba }: 4 bytes a pixel, straight alpha),
  // its size already within the page's limits; throws an Error saying what is wrong with it.
  async function decode(b) {
    const png = readChunks(b);
    const { width, height } = png.header;
    const step = Math.max(1, (kChannels[png.header.colourType] * png.header.depth) >> 3);
    const passes = passesOf(png.header);
    const expected = passes.reduce((sum, pass) => sum + pass.rows * (1 + pass.bytes), 0);
    const rgba = new Uint8Array(width * height * 4);
    let pass = 0;
    let row = 0;
    let filled = 0;
    let line = new Uint8Array(1 + passes[0].bytes);
    let above = new Uint8Array(passes[0].bytes);
    const samples = new Uint16Array(width * kChannels[png.header.colourType]);
    await inflate(png.data, expected, (bytes) => {
      for (let at = 0; at < bytes.length;) {
        const taken = Math.min(line.length - filled, bytes.length - at);
        line.set(bytes.subarray(at, at + taken), filled);
        filled += taken;
        at += taken;
        if (filled < line.length) {
          break;
        }
        const p = passes[pass];
        const pixels = line.subarray(1);
        unfilter(line[0], pixels, above, step);
        layRow(png, pixels, samples, rgba, p.y0 + row * p.yStep, p.x0, p.xStep, p.count);
        above.set(pixels);
        filled = 0;
        if (++row === p.rows && ++pass < passes.length) {
          row = 0;
          line = new Uint8Array(1 + passes[pass].bytes);
          above = new Uint8Array(passes[pass].bytes);
        }
      }
    });
    return { width, height, rgba };
  }

  return { decode };
})();

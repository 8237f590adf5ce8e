// What the page must show and print, from the scripted front end run natively with the
// same keys: its dumps of the last screen (text cells, or the framebuffer as PNG) and its
// printer file. A text screen becomes the colour monitor's 720x400 picture from the
// script's own 640x400 text picture: the eight dots of each cell as they are, the ninth
// as the monitor makes it (background, the eighth repeated for codes 0xC0 to 0xDF, the
// cursor's colour where the cursor covers the cell).
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

export const buildDir = process.env.FILTRESP_BUILD_DIR || path.resolve("build");

// A non-interlaced palette or greyscale PNG of at most 8 bits a sample (the script writes
// 4-bit palette ones, the printout writer 1-bit greyscale) as its samples: colour
// numbers, or grey levels (for 1 bit: 0 black, 1 white).
export function readPng(file) {
  const data = fs.readFileSync(file);
  let at = 8;
  let width = 0, height = 0, depth = 0, type = 0;
  const idat = [];
  while (at < data.length) {
    const length = data.readUInt32BE(at);
    const kind = data.toString("latin1", at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      type = body[9];
    } else if (kind === "IDAT") {
      idat.push(body);
    }
    at += 12 + length;
  }
  if ((type !== 3 && type !== 0) || depth > 8) throw new Error(`${file}: not a palette or greyscale PNG`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = Math.ceil((width * depth) / 8);
  const rows = Buffer.alloc(stride * height);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const left = i > 0 ? line[i - 1] : 0;
      const up = previous[i];
      const upLeft = i > 0 ? previous[i - 1] : 0;
      let add = 0;
      if (filter === 1) add = left;
      else if (filter === 2) add = up;
      else if (filter === 3) add = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      line[i] = (line[i] + add) & 0xff;
    }
    line.copy(rows, y * stride);
    previous = line;
  }
  const pixels = new Uint8Array(width * height);
  const perByte = 8 / depth;
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const byte = rows[y * stride + Math.floor(x / perByte)];
      const shift = 8 - depth * ((x % perByte) + 1);
      pixels[y * width + x] = (byte >> shift) & ((1 << depth) - 1);
    }
  return {width, height, pixels};
}

function readTextDump(file) {
  const lines = fs.readFileSync(file, "utf8").split("\n");
  const hexRows = (label) => {
    const start = lines.indexOf(label) + 1;
    return lines.slice(start, start + 25).map((row) => Buffer.from(row, "hex"));
  };
  const [, column, row, shape] = lines.find((l) => l.startsWith("cursor ")).split(" ");
  return {chars: hexRows("chars"), attrs: hexRows("attrs"), cursor: {column: +column, row: +row, shape}};
}

export function monitorPicture(textPicture, dump) {
  const width = 720, height = 400;
  const pixels = new Uint8Array(width * height);
  for (let row = 0; row < 25; ++row)
    for (let column = 0; column < 80; ++column) {
      const ch = dump.chars[row][column];
      const attr = dump.attrs[row][column];
      const cursorHere = dump.cursor.shape !== "hidden" && dump.cursor.column === column + 1 && dump.cursor.row === row + 1;
      for (let y = 0; y < 16; ++y) {
        const source = (row * 16 + y) * 640 + column * 8;
        const target = (row * 16 + y) * width + column * 9;
        for (let x = 0; x < 8; ++x) pixels[target + x] = textPicture.pixels[source + x];
        const cursorLine = cursorHere && (dump.cursor.shape === "block" || y >= 14);
        const lineDrawing = ch >= 0xc0 && ch <= 0xdf;
        pixels[target + 8] = cursorLine ? attr & 0x0f : lineDrawing ? textPicture.pixels[source + 7] : (attr >> 4) & 0x07;
      }
    }
  return {width, height, pixels};
}

// Runs filtresp-script with the keys; returns the last screen's picture and the printer's bytes.
export function scriptRun(keys) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "filtresp-web-reference-"));
  try {
    fs.copyFileSync(path.join(buildDir, "EGAVGA.BGI"), path.join(dir, "EGAVGA.BGI"));
    const run = spawnSync(path.join(buildDir, "filtresp-script"), ["--keys", keys, "--dump-dir", "dumps", "--text-pictures"], {
      cwd: dir, env: {...process.env, FILTRESP_PRINTER: path.join(dir, "prn.pcl")}, encoding: "utf8", timeout: 60000,
    });
    if (run.status !== 0 && run.status !== 3) throw new Error(`filtresp-script --keys "${keys}": ${run.status} ${run.stderr}`);
    const dumps = path.join(dir, "dumps");
    const picture = fs.existsSync(path.join(dumps, "final.png"))
      ? readPng(path.join(dumps, "final.png"))
      : monitorPicture(readPng(path.join(dumps, "final.text.png")), readTextDump(path.join(dumps, "final.txt")));
    const printerFile = path.join(dir, "prn.pcl");
    return {picture, printed: fs.existsSync(printerFile) ? fs.readFileSync(printerFile) : Buffer.alloc(0), status: run.status};
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// The first printout of the keys as the native program prints it to PNG pages
// (FILTRESP_PRINTER=png:DIR): its dots, 1 for toner, 0 for paper.
export function nativePrintoutPage(keys) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "filtresp-web-printout-"));
  try {
    fs.copyFileSync(path.join(buildDir, "EGAVGA.BGI"), path.join(dir, "EGAVGA.BGI"));
    fs.mkdirSync(path.join(dir, "pages"));
    const run = spawnSync(path.join(buildDir, "filtresp-script"), ["--keys", keys, "--dump-dir", "dumps"], {
      cwd: dir, env: {...process.env, FILTRESP_PRINTER: "png:pages"}, encoding: "utf8", timeout: 60000,
    });
    const file = path.join(dir, "pages", "printout-1.png");
    if (!fs.existsSync(file)) throw new Error(`filtresp-script --keys "${keys}" printed no page: ${run.status} ${run.stderr}`);
    const page = readPng(file);
    return {width: page.width, height: page.height, dots: page.pixels.map((grey) => (grey === 0 ? 1 : 0))};
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

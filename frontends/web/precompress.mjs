// Writes FILE.br and FILE.gz beside each FILE named, the smallest each format makes, for
// the page server to send to clients that take them (serve.mjs). Each is written whole
// under another name first and then renamed, so a server never sends half of one.
//   node frontends/web/precompress.mjs FILE...
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const text = new Set([".html", ".js", ".mjs", ".css", ".txt"]);

function writeWhole(file, bytes) {
  const partial = `${file}.partial`;
  fs.writeFileSync(partial, bytes);
  fs.renameSync(partial, file);
}

for (const file of process.argv.slice(2)) {
  const data = fs.readFileSync(file);
  const brotli = zlib.brotliCompressSync(data, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_LGWIN]: zlib.constants.BROTLI_MAX_WINDOW_BITS,
      [zlib.constants.BROTLI_PARAM_MODE]:
        text.has(path.extname(file)) ? zlib.constants.BROTLI_MODE_TEXT : zlib.constants.BROTLI_MODE_GENERIC,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length,
    },
  });
  writeWhole(`${file}.br`, brotli);
  writeWhole(`${file}.gz`, zlib.gzipSync(data, {level: zlib.constants.Z_BEST_COMPRESSION}));
}

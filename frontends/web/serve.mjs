// Serves the page built in a folder (build-web/ by default) on the loopback interface
// only, with the types a browser needs to compile the module as it loads. Prints the
// page's address.
//   node frontends/web/serve.mjs [FOLDER] [PORT]      PORT 0 picks a free one
// Only the page's own files are served, those the build lists in FOLDER/page-files.txt:
// the rest of a build folder (its CMakeCache.txt, whatever else lies there) is no one's
// business. A listed name that is a link leading out of the folder is not served either;
// files are streamed, so a large one costs no more memory than a small one. A client that
// takes brotli or gzip gets FILE.br or FILE.gz instead, when the build made one beside
// FILE and made it after FILE (a stale one is passed over): the module travels in a
// fraction of its size. Each answer carries an ETag (the encoding, the size and the time
// of the file sent), so a browser that has the file already is answered 304 and nothing
// more, and keeps what it made of it (its compiled module).
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const root = fs.realpathSync(path.resolve(process.argv[2] || "build-web"));
const port = Number(process.argv[3] || 8000);
const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".png": "image/png",
};

let pageFiles;
try {
  pageFiles = new Set(fs.readFileSync(path.join(root, "page-files.txt"), "utf8").split("\n").filter((name) => name));
} catch (error) {
  console.error(`serve.mjs: ${root} holds no page-files.txt (${error.code}): build the page with make web`);
  process.exit(1);
}

// A name's file in the folder, opened, or null: its real path lies in the folder and it
// is a regular file.
async function openRegular(name) {
  try {
    const real = await fs.promises.realpath(path.join(root, name));
    if (path.dirname(real) !== root) return null;
    const file = await fs.promises.open(real, fs.constants.O_RDONLY | fs.constants.O_NOFOLLOW);
    const stat = await file.stat();
    if (stat.isFile()) return {file, stat, real};
    await file.close();
  } catch {
    // missing, unreadable, or swapped for a link meanwhile
  }
  return null;
}

// The encodings of the precompressed files, in the order they are preferred.
const encodings = [{name: "br", suffix: ".br"}, {name: "gzip", suffix: ".gz"}];

// Those of encodings a request's Accept-Encoding takes (q above 0, by name or by *).
function encodingsTaken(header) {
  const weights = new Map();
  for (const part of (header || "").split(",")) {
    const [token, ...parameters] = part.split(";").map((text) => text.trim().toLowerCase());
    if (!token) continue;
    const q = parameters.map((p) => p.match(/^q=([0-9.]+)$/)).find((m) => m);
    weights.set(token, q ? Number(q[1]) : 1);
  }
  const weight = (name) => weights.get(name) ?? weights.get("*") ?? 0;
  return encodings.filter(({name}) => weight(name) > 0);
}

// The file for a request's path, opened, or null: a listed name, as it is or in the
// first encoding the client takes that lies beside it, no older than it.
async function openPageFile(name, taken) {
  if (!pageFiles.has(name)) return null;
  const plain = await openRegular(name);
  if (!plain) return null;
  const type = types[path.extname(plain.real)];
  for (const {name: encoding, suffix} of taken) {
    const packed = await openRegular(name + suffix);
    if (!packed) continue;
    if (packed.stat.mtimeMs >= plain.stat.mtimeMs) {
      await plain.file.close();
      return {file: packed.file, size: packed.stat.size, mtimeMs: packed.stat.mtimeMs, type, encoding};
    }
    await packed.file.close();
  }
  return {file: plain.file, size: plain.stat.size, mtimeMs: plain.stat.mtimeMs, type, encoding: null};
}

const server = http.createServer(async (request, response) => {
  if (request.method !== "GET" && request.method !== "HEAD") {
    response.writeHead(405, {Allow: "GET, HEAD"}).end();
    return;
  }
  let name;
  try {
    name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
  } catch {
    response.writeHead(400).end();
    return;
  }
  if (name === "/") name = "/index.html";
  const page = await openPageFile(name.slice(1), encodingsTaken(request.headers["accept-encoding"]));
  if (!page) {
    response.writeHead(404, {"Content-Type": "text/plain; charset=utf-8"}).end("not found\n");
    return;
  }
  const tag = `"${page.encoding || "identity"}-${page.size}-${page.mtimeMs}"`;
  const headers = {"Cache-Control": "no-cache", "Vary": "Accept-Encoding", "ETag": tag};
  const known = (request.headers["if-none-match"] || "").split(",").map((t) => t.trim().replace(/^W\//, ""));
  if (known.includes(tag) || known.includes("*")) {
    await page.file.close();
    response.writeHead(304, headers).end();
    return;
  }
  headers["Content-Type"] = page.type || "application/octet-stream";
  headers["Content-Length"] = page.size;
  if (page.encoding) headers["Content-Encoding"] = page.encoding;
  response.writeHead(200, headers);
  if (request.method === "HEAD" || page.size === 0) {
    await page.file.close();
    response.end();
    return;
  }
  // No more than the size just sent, should the file grow meanwhile.
  const stream = page.file.createReadStream({start: 0, end: page.size - 1});
  stream.on("error", () => response.destroy());
  response.on("close", () => stream.destroy());
  stream.pipe(response);
});

server.listen(port, "127.0.0.1", () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});

// Serves the page built in a folder (build-web/ by default) on the loopback interface
// only, with the types a browser needs to compile the module as it loads. Prints the
// page's address.
//   node frontends/web/serve.mjs [FOLDER] [PORT]      PORT 0 picks a free one
// Only the page's own files are served, those the build lists in FOLDER/page-files.txt:
// the rest of a build folder (its CMakeCache.txt, whatever else lies there) is no one's
// business. A listed name that is a link leading out of the folder is not served either;
// files are streamed, so a large one costs no more memory than a small one.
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

// The file for a request's path, opened, or null: a listed name whose real path lies in
// the folder and is a regular file.
async function openPageFile(name) {
  if (!pageFiles.has(name)) return null;
  try {
    const real = await fs.promises.realpath(path.join(root, name));
    if (path.dirname(real) !== root) return null;
    const file = await fs.promises.open(real, fs.constants.O_RDONLY | fs.constants.O_NOFOLLOW);
    const stat = await file.stat();
    if (stat.isFile()) return {file, size: stat.size, type: types[path.extname(real)]};
    await file.close();
  } catch {
    // missing, unreadable, or swapped for a link meanwhile
  }
  return null;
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
  const page = await openPageFile(name.slice(1));
  if (!page) {
    response.writeHead(404, {"Content-Type": "text/plain; charset=utf-8"}).end("not found\n");
    return;
  }
  response.writeHead(200, {
    "Content-Type": page.type || "application/octet-stream",
    "Content-Length": page.size,
    "Cache-Control": "no-cache",
  });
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

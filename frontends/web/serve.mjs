// Serves a folder (build-web/ by default) on the loopback interface only, with the types
// a browser needs to compile the module as it loads. Prints the page's address.
//   node frontends/web/serve.mjs [FOLDER] [PORT]      PORT 0 picks a free one
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const root = path.resolve(process.argv[2] || "build-web");
const port = Number(process.argv[3] || 8000);
const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".png": "image/png",
};

const server = http.createServer((request, response) => {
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
  if (name.endsWith("/")) name += "index.html";
  // Resolved against the folder and checked to stay inside it: "..", encoded or not,
  // never reaches a file outside.
  const file = path.resolve(root, "." + path.posix.normalize(name));
  if (!file.startsWith(root + path.sep) || name.includes("\0")) {
    response.writeHead(404).end();
    return;
  }
  fs.readFile(file, (error, data) => {
    if (error) {
      response.writeHead(404, {"Content-Type": "text/plain; charset=utf-8"}).end("not found\n");
      return;
    }
    response.writeHead(200, {
      "Content-Type": types[path.extname(file)] || "application/octet-stream",
      "Content-Length": data.length,
      "Cache-Control": "no-cache",
    });
    response.end(request.method === "HEAD" ? undefined : data);
  });
});

server.listen(port, "127.0.0.1", () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});

// The web page in headless chromium, beside an empty page with the same canvas served
// the same way (bench/baseline/web_empty.html): page load to the first picture on the
// canvas (the form), as return and as first visits, and the bytes a first visit took on
// the wire from the page server (make serve's, which sends the build's compressed files
// and answers 304 to a browser that has them), a key to the changed canvas (the page's own
// timing marks), main thread CPU while idle on the form, the size of the page's files,
// and F10 to the analysis panel's charts drawn beside F10 to the plot on the canvas.
//   node bench/web_page.mjs BUILD-WEB NATIVE-BUILD
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

import {Browser, startServer} from "../tests/web/browser.mjs";

const webDir = path.resolve(process.argv[2] || "build-web");
const nativeDir = path.resolve(process.argv[3] || "build");
const loads = Number(process.env.LOADS || 10);
const keys = Number(process.env.KEYS || 20);
const idleSeconds = Number(process.env.SECONDS_IDLE || 10);

const pageFiles = fs.readFileSync(path.join(webDir, "page-files.txt"), "utf8").split("\n").filter((name) => name);
const site = fs.mkdtempSync(path.join(os.tmpdir(), "filtresp-web-bench-"));
// The compressed files after their own: the server passes over one older than its file.
for (const suffix of ["", ".br", ".gz"])
  for (const name of pageFiles)
    if (fs.existsSync(path.join(webDir, name + suffix)))
      fs.copyFileSync(path.join(webDir, name + suffix), path.join(site, name + suffix));
fs.copyFileSync(path.join(path.dirname(new URL(import.meta.url).pathname), "baseline/web_empty.html"),
  path.join(site, "empty.html"));
// The server serves the files its list names, the baseline's among them.
fs.writeFileSync(path.join(site, "page-files.txt"),
  fs.readFileSync(path.join(webDir, "page-files.txt"), "utf8") + "empty.html\n");

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const marks = (page, name) => page.evaluate(`performance.getEntriesByName("${name}").map((m) => m.startTime)`);

// The bytes a page's requests took on the wire (their headers and bodies as sent, the
// compressed bodies where the server compressed them) until now, and the files by name.
function wire(page) {
  const finished = [];
  const names = new Map();
  page.on("Network.requestWillBeSent", (p) => names.set(p.requestId, path.basename(new URL(p.request.url).pathname) || "index.html"));
  page.on("Network.loadingFinished", (p) => finished.push({name: names.get(p.requestId), bytes: p.encodedDataLength}));
  return {taken: () => finished.splice(0)};
}

// Load to the first picture: as a return visit (the browser's cache holds the files
// and what it made of them; the server answers 304) and as a first visit (a fresh browser
// context each time, its cache empty).
async function loadToFirstPicture(browser, url, first) {
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const context = first ? (await browser.send("Target.createBrowserContext")).browserContextId : undefined;
    const page = await browser.newPage(context);
    await page.send("Page.navigate", {url});
    const [drawn] = await page.waitFor(`(() => { const m = performance.getEntriesByName("filtresp-draw");
        return m.length ? [m[0].startTime] : null; })()`, "the first picture");
    times.push(drawn);
    await browser.send("Target.closeTarget", {targetId: page.targetId});
    if (context) await browser.send("Target.disposeBrowserContext", {browserContextId: context});
  }
  return median(times);
}

// A first visit's load to the first picture with the browser's network events on (they
// cost the load time of their own, so the timed loads go without).
async function wireToFirstPicture(browser, url) {
  const {browserContextId} = await browser.send("Target.createBrowserContext");
  const page = await browser.newPage(browserContextId);
  const network = wire(page);
  await page.send("Network.enable");
  await page.send("Page.navigate", {url});
  await page.waitFor(`performance.getEntriesByName("filtresp-draw").length > 0`, "the first picture");
  // The last events may still be on their way from the browser.
  await sleep(100);
  const requests = network.taken();
  await browser.send("Target.closeTarget", {targetId: page.targetId});
  await browser.send("Target.disposeBrowserContext", {browserContextId});
  return {requests, bytes: requests.reduce((sum, r) => sum + r.bytes, 0)};
}

async function keyToChangedCanvas(page) {
  const down = {type: "rawKeyDown", key: "ArrowDown", code: "ArrowDown", windowsVirtualKeyCode: 40};
  const up = {type: "rawKeyDown", key: "ArrowUp", code: "ArrowUp", windowsVirtualKeyCode: 38};
  const delays = [];
  for (let i = 0; i < keys; ++i) {
    const before = (await marks(page, "filtresp-draw")).length;
    const key = i % 2 === 0 ? down : up;
    await page.send("Input.dispatchKeyEvent", key);
    await page.send("Input.dispatchKeyEvent", {...key, type: "keyUp"});
    await page.waitFor(`performance.getEntriesByName("filtresp-draw").length > ${before}`, "the changed canvas");
    const pressed = (await marks(page, "filtresp-key")).at(-1);
    const drawn = (await marks(page, "filtresp-draw")).find((t) => t >= pressed);
    delays.push(drawn - pressed);
    await sleep(30);
  }
  return median(delays);
}

// The renderer's main thread: all its tasks, and the script among them (the module's
// blink wake-ups); the rest is the browser painting the changed canvas.
async function idleCpu(page) {
  const read = async () => {
    const {metrics} = await page.send("Performance.getMetrics");
    const value = (name) => metrics.find((m) => m.name === name).value;
    return {task: value("TaskDuration"), script: value("ScriptDuration")};
  };
  const start = await read();
  await sleep(idleSeconds * 1000);
  const end = await read();
  return {task: ((end.task - start.task) / idleSeconds) * 100, script: ((end.script - start.script) / idleSeconds) * 100};
}

// F10 on a filled form: to the plot on the canvas, and to the analysis panel's charts.
async function f10ToPlotAndCharts(browser, url) {
  const plot = [];
  const charts = [];
  const f10 = {type: "rawKeyDown", key: "F10", code: "F10", windowsVirtualKeyCode: 121};
  for (let i = 0; i < loads; ++i) {
    const page = await browser.newPage();
    await page.send("Page.navigate", {url: url + "#keys=1%20Down%20-0.5%20Up%20Tab%201%20Down%20-0.9"});
    await page.waitFor(`performance.getEntriesByName("filtresp-draw").length > 0`, "the form");
    await sleep(300);
    await page.send("Input.dispatchKeyEvent", f10);
    await page.send("Input.dispatchKeyEvent", {...f10, type: "keyUp"});
    await page.waitFor(`performance.getEntriesByName("filtresp-analysis").length > 0`, "the analysis panel");
    const pressed = (await marks(page, "filtresp-key")).at(-1);
    const drawn = (await marks(page, "filtresp-draw")).filter((t) => t >= pressed);
    plot.push(drawn.at(-1) - pressed);
    charts.push((await marks(page, "filtresp-analysis"))[0] - pressed);
    await browser.send("Target.closeTarget", {targetId: page.targetId});
  }
  return {plot: median(plot), charts: median(charts)};
}

async function session(browser, url) {
  const page = await browser.newPage();
  await page.send("Performance.enable");
  await page.send("Page.navigate", {url});
  await page.waitFor(`performance.getEntriesByName("filtresp-draw").length > 0`, "the first picture");
  await sleep(500);
  const key = await keyToChangedCanvas(page);
  await sleep(500);
  const cpu = await idleCpu(page);
  return {key, cpu};
}

function sizes() {
  const rows = [];
  let raw = 0;
  let gzip = 0;
  let brotli = 0;
  const brotliSize = (name) => {
    const file = path.join(webDir, `${name}.br`);
    return fs.existsSync(file) ? fs.statSync(file).size : NaN;
  };
  for (const name of pageFiles) {
    const data = fs.readFileSync(path.join(webDir, name));
    const packed = zlib.gzipSync(data, {level: 9}).length;
    raw += data.length;
    gzip += packed;
    brotli += brotliSize(name);
    rows.push(`  ${name.padEnd(22)} ${String(data.length).padStart(8)} bytes, gzip ${String(packed).padStart(7)}, brotli ${
      String(brotliSize(name)).padStart(7)}`);
  }
  rows.push(`  ${"the page's files".padEnd(22)} ${String(raw).padStart(8)} bytes, gzip ${String(gzip).padStart(7)}, brotli ${
    String(brotli).padStart(7)}`);
  for (const name of ["filtresp-window", "filtresp"]) {
    const file = path.join(nativeDir, name);
    if (!fs.existsSync(file)) continue;
    // Without its debug information, as it would be installed.
    const stripped = path.join(site, `${name}.stripped`);
    const strip = spawnSync("strip", ["-o", stripped, file]);
    const data = fs.readFileSync(strip.status === 0 ? stripped : file);
    rows.push(`  native ${name.padEnd(9)} ${String(data.length).padStart(8)} bytes, gzip ${
      String(zlib.gzipSync(data, {level: 9}).length).padStart(7)} (ratio page/native ${(raw / data.length).toFixed(2)} raw, ${
      (gzip / zlib.gzipSync(data, {level: 9}).length).toFixed(2)} gzip)`);
    break;
  }
  return rows.join("\n");
}

const server = await startServer(site);
const browser = await Browser.launch();
try {
  console.log(`sizes (raw, gzip -9, the build's brotli file):\n${sizes()}`);
  for (const first of [false, true]) {
    const pageLoad = await loadToFirstPicture(browser, server.url, first);
    const emptyLoad = await loadToFirstPicture(browser, server.url + "empty.html", first);
    console.log(`page load to the first picture, ${first ? "first visits" : "return visits"}, median of ${loads}: page ${
      pageLoad.toFixed(1)} ms, empty page ${emptyLoad.toFixed(1)} ms, ratio ${(pageLoad / emptyLoad).toFixed(2)}`);
  }
  const pageWire = await wireToFirstPicture(browser, server.url);
  const emptyWire = await wireToFirstPicture(browser, server.url + "empty.html");
  console.log(`bytes on the wire to the first picture, a first visit (headers and bodies as the page server sent them): page ${
    pageWire.bytes} (${pageWire.requests.map((r) => `${r.name} ${r.bytes}`).join(", ")}), empty page ${
    emptyWire.bytes}, ratio ${(pageWire.bytes / emptyWire.bytes).toFixed(1)}`);
  const f10 = await f10ToPlotAndCharts(browser, server.url);
  console.log(`F10 to the analysis panel's charts drawn, median of ${loads}: ${f10.charts.toFixed(1)} ms, F10 to the plot ` +
    `on the canvas ${f10.plot.toFixed(1)} ms, ratio ${(f10.charts / f10.plot).toFixed(2)}`);
  const page = await session(browser, server.url);
  const empty = await session(browser, server.url + "empty.html");
  const blinking = await session(browser, server.url + "empty.html?blink");
  console.log(`key to the changed canvas, median of ${keys}: page ${page.key.toFixed(2)} ms, empty page ${
    empty.key.toFixed(2)} ms, ratio ${(page.key / empty.key).toFixed(2)}`);
  console.log(`main thread busy while idle on the form, ${idleSeconds} s: page ${page.cpu.task.toFixed(3)}% (script ${
    page.cpu.script.toFixed(3)}%), empty page ${empty.cpu.task.toFixed(3)}% (script ${empty.cpu.script.toFixed(3)}%), ` +
    `empty page blinking a cursor ${blinking.cpu.task.toFixed(3)}% (script ${blinking.cpu.script.toFixed(3)}%), ratio to it ${
      (page.cpu.task / blinking.cpu.task).toFixed(2)}`);
} finally {
  try {
    await browser.close();
  } finally {
    server.stop();
    fs.rmSync(site, {recursive: true, force: true});
  }
}

// The web page in a real browser: Debian's chromium, headless, the page served from
// localhost. Keys are typed through the browser's input; the canvas is read back and
// compared pixel for pixel with the scripted front end's screens for the same keys; the
// printout's download is compared byte for byte with the native printer file.
//   FILTRESP_WEB_DIR     the built page (build-web/)
//   FILTRESP_BUILD_DIR   the native build, for filtresp-script
//   FILTRESP_WEB_SHOTS   where screenshots go (default: FILTRESP_WEB_DIR/test-shots)
import assert from "node:assert/strict";
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import {after, before, test} from "node:test";
import zlib from "node:zlib";

import {Browser, pressKey, sourceDir, startServer, typeKeys} from "./browser.mjs";
import {buildDir, nativePrintoutPage, scriptRun} from "./reference.mjs";

const webDir = path.resolve(process.env.FILTRESP_WEB_DIR || path.join(sourceDir, "build-web"));
const shotDir = process.env.FILTRESP_WEB_SHOTS || path.join(webDir, "test-shots");

// The 16 colours as platform/palette.h gives them, read from the header itself.
const palette = [...fs.readFileSync(path.join(sourceDir, "platform/palette.h"), "utf8").matchAll(
  /\{(\d+), (\d+), (\d+)\},\s*\/\/ \d+/g)].map((m) => [+m[1], +m[2], +m[3]]);

// Waits in the page until the canvas shows exactly the picture (colour numbers): the
// cursor blinks, so a text screen matches in the half where the cursor is shown.
const compareInPage = `
window.filtrespTestCompare = (base64, width, height, timeoutMs, palette) => new Promise((resolve) => {
  const expected = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const colour = new Map(palette.map((c, i) => [(c[0] << 16) | (c[1] << 8) | c[2], i]));
  const start = performance.now();
  let last = null;
  const check = () => {
    const canvas = document.getElementById("monitor");
    if (canvas.width === width && canvas.height === height) {
      // Read through a copy of our own, so the page's canvas is never read back by us.
      const copy = document.createElement("canvas");
      copy.width = width;
      copy.height = height;
      const copyContext = copy.getContext("2d", {willReadFrequently: true});
      copyContext.drawImage(canvas, 0, 0);
      const data = copyContext.getImageData(0, 0, width, height).data;
      let differ = 0, first = null;
      for (let i = 0; i < width * height; ++i) {
        const seen = colour.get((data[4 * i] << 16) | (data[4 * i + 1] << 8) | data[4 * i + 2]);
        if (seen !== expected[i]) {
          if (first === null) first = {x: i % width, y: Math.floor(i / width), seen, expected: expected[i]};
          ++differ;
        }
      }
      if (differ === 0) return resolve({equal: true});
      last = {differ, first};
    } else {
      last = {canvas: [canvas.width, canvas.height]};
    }
    if (performance.now() - start > timeoutMs) return resolve({equal: false, ...last});
    setTimeout(check, 10);
  };
  check();
});`;

// Taps whatever reaches the speakers with an audio worklet, which sees every sample on
// the audio clock, and keeps each tone it hears: when sound starts and ends, and the
// square wave's rising edges. Also when the page starts and stops an oscillator, on the
// page's clock, and how far the audio clock moves at a time as the page sees it.
const listenInPage = `
window.filtrespTestTones = [];
window.filtrespTestToneCalls = [];
window.filtrespTestHeardUntil = 0;
window.filtrespTestClockStep = 0;
(() => {
  const tap = \`registerProcessor("filtresp-test-tap", class extends AudioWorkletProcessor {
    process(inputs) {
      const channel = inputs[0] && inputs[0][0];
      this.port.postMessage({t: currentTime, samples: channel ? channel.slice() : null});
      return true;
    }
  });\`;
  const Original = window.AudioContext;
  window.AudioContext = class extends Original {
    constructor(...rest) {
      super(...rest);
      const url = URL.createObjectURL(new Blob([tap], {type: "text/javascript"}));
      this.audioWorklet.addModule(url).then(() => {
        const node = new AudioWorkletNode(this, "filtresp-test-tap");
        let tone = null, sign = 0;
        node.port.onmessage = ({data}) => {
          const samples = data.samples || new Float32Array(128);
          for (let i = 0; i < samples.length; ++i) {
            const t = data.t + i / this.sampleRate;
            // A square wave passes zero within a sample or two; silence lasts longer.
            if (Math.abs(samples[i]) > 0.01) {
              if (!tone) window.filtrespTestTones.push(tone = {start: t, end: t, rises: []}), sign = 0;
              tone.end = t;
              if (sign < 0 && samples[i] > 0) tone.rises.push(t);
              sign = Math.sign(samples[i]);
            } else if (tone && t - tone.end > 0.002) {
              tone = null;
            }
          }
          window.filtrespTestHeardUntil = data.t + samples.length / this.sampleRate;
        };
        node.connect(this.destination);
        this.filtrespTestTap = node;
        let seen = this.currentTime;
        setInterval(() => {
          window.filtrespTestClockStep = Math.max(window.filtrespTestClockStep, this.currentTime - seen);
          seen = this.currentTime;
        }, 1);
      });
    }
  };
  for (const name of ["start", "stop"]) {
    const call = OscillatorNode.prototype[name];
    OscillatorNode.prototype[name] = function (...rest) {
      window.filtrespTestToneCalls.push({name, ms: performance.now()});
      return call.apply(this, rest);
    };
  }
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    const result = connect.call(this, target, ...rest);
    if (target instanceof AudioDestinationNode && this.context.filtrespTestTap && this !== this.context.filtrespTestTap)
      connect.call(this, this.context.filtrespTestTap);
    return result;
  };
})();`;

let server;
let browser;

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, "filtresp.wasm")), `no page in ${webDir}: run make web`);
  fs.mkdirSync(shotDir, {recursive: true});
  server = await startServer(webDir);
  browser = await Browser.launch();
});

after(async () => {
  try {
    if (browser) await browser.close();
  } finally {
    if (server) server.stop();
  }
});

// Page.navigate returns before the new document is parsed; on a loaded machine a look
// into the page straight after it met the old, empty one ("null" for every element).
async function navigate(page, url) {
  await page.send("Page.navigate", {url});
  await page.waitFor(`document.getElementById("monitor") !== null && document.readyState !== "loading"`,
    "the page's document");
}

async function openPage(fragment = "", {deviceScaleFactor = 1} = {}) {
  const page = await browser.newPage();
  await page.send("Emulation.setDeviceMetricsOverride", {width: 1200, height: 1000, deviceScaleFactor, mobile: false});
  await page.send("Page.addScriptToEvaluateOnNewDocument", {source: compareInPage + listenInPage});
  await navigate(page, server.url + fragment);
  return page;
}

async function expectScreen(page, keys, what) {
  const {picture} = scriptRun(keys);
  const result = await page.evaluate(`filtrespTestCompare("${Buffer.from(picture.pixels).toString("base64")}", ${
    picture.width}, ${picture.height}, 20000, ${JSON.stringify(palette)})`);
  await screenshot(page, what);
  assert.deepEqual(result, {equal: true}, `the canvas is not the ${what} (keys "${keys}")`);
}

async function screenshot(page, name) {
  const shot = await page.send("Page.captureScreenshot", {format: "png"});
  fs.writeFileSync(path.join(shotDir, `${name}.png`), Buffer.from(shot.data, "base64"));
}

function assertNoProblems(page) {
  assert.deepEqual(page.problems, [], "the page's console has errors or warnings");
}

test("a session: form, help, both plots, a printout, the end, and a fresh run", async () => {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "filtresp-web-downloads-"));
  const page = await openPage();
  const started = [];
  browser.on("Browser.downloadWillBegin", (p) => started.push(p));
  const finished = [];
  browser.on("Browser.downloadProgress", (p) => p.state === "completed" && finished.push(p.guid));
  await browser.send("Browser.setDownloadBehavior", {behavior: "allowAndName", downloadPath: downloads, eventsEnabled: true});

  await expectScreen(page, "", "form");
  assert.equal(await page.evaluate("document.activeElement.id"), "monitor", "the canvas has the focus from the start");
  await typeKeys(page, "F1");
  await expectScreen(page, "F1", "help");
  await typeKeys(page, "Esc 1 Down 1 Tab 1");
  await expectScreen(page, "F1 Esc 1 Down 1 Tab 1", "form-filled");
  await typeKeys(page, "F10");
  const toPlot = "F1 Esc 1 Down 1 Tab 1 F10";
  await expectScreen(page, toPlot, "magnitude");

  // F1 prints the magnitude plot and goes on to the phase plot.
  await typeKeys(page, "F1");
  const printed = scriptRun(`${toPlot} F1`);
  await expectScreen(page, `${toPlot} F1`, "phase");
  await page.waitFor(`document.querySelectorAll("#jobs li").length === 1`, "the printout in the page");
  const deadline = Date.now() + 30000;
  while (finished.length < 1 && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 50));
  assert.equal(finished.length, 1, "the printout was offered as a download");
  assert.equal(started[0].suggestedFilename, "filtresp-printout-1.pcl");
  const downloaded = fs.readFileSync(path.join(downloads, finished[0]));
  assert.ok(printed.printed.length > 10000, "the native run printed");
  assert.ok(downloaded.equals(printed.printed), "the download is the native printer's bytes");

  // The page the printout renderer made of it, as a PNG in the page: the dots of the
  // native program's own PNG printout exactly.
  const shown = await page.waitFor(`(() => {
      const image = document.querySelector("#jobs li img");
      if (!image || !image.complete || image.naturalWidth === 0) return null;
      const copy = document.createElement("canvas");
      copy.width = image.naturalWidth;
      copy.height = image.naturalHeight;
      const context = copy.getContext("2d", {willReadFrequently: true});
      context.drawImage(image, 0, 0);
      const data = context.getImageData(0, 0, copy.width, copy.height).data;
      let dots = "";
      for (let i = 0; i < data.length; i += 4) dots += data[i] < 128 ? "1" : "0";
      return {width: copy.width, height: copy.height, dots, dpi: image.dataset.dpi, css: image.style.width};
    })()`, "the printout's page in the page");
  await screenshot(page, "printout");
  const native = nativePrintoutPage(`${toPlot} F1`);
  assert.deepEqual([shown.width, shown.height], [native.width, native.height]);
  assert.equal(shown.dots, native.dots.join(""), "the page in the page is the native renderer's");
  assert.equal(shown.css, `${native.width / Number(shown.dpi)}in`, "shown at its size on paper");

  // Printing shows the printout alone, at its size on the paper.
  await page.evaluate(`document.querySelector("#jobs figure").classList.add("printing")`);
  await page.send("Emulation.setEmulatedMedia", {media: "print"});
  const visible = await page.evaluate(`[getComputedStyle(document.getElementById("monitor")).visibility,
      getComputedStyle(document.querySelector("#jobs img")).visibility,
      getComputedStyle(document.querySelector("#jobs figure button")).display]`);
  await screenshot(page, "print-preview");
  await page.send("Emulation.setEmulatedMedia", {media: ""});
  await page.evaluate(`document.querySelector("#jobs figure").classList.remove("printing")`);
  assert.deepEqual(visible, ["hidden", "visible", "none"]);
  // The button opens the browser's print dialog (headless, it prints nowhere and returns).
  await page.evaluate(`document.querySelector("#jobs figure button").click()`);
  await page.waitFor(`!document.querySelector("#jobs figure").classList.contains("printing")`, "the print dialog closed");
  await page.evaluate(`document.getElementById("monitor").focus()`);

  await typeKeys(page, "Enter");
  await expectScreen(page, `${toPlot} F1 Enter`, "end");
  const ended = await page.waitFor(`!document.getElementById("ended").hidden && document.getElementById("ended-text").textContent`,
    "the end message");
  assert.equal(ended, "The program ended with status 0.");
  await screenshot(page, "ended");

  await page.evaluate(`document.getElementById("fresh").click()`);
  await expectScreen(page, "", "form-again");
  assert.equal(await page.evaluate("document.activeElement.id"), "monitor");
  assertNoProblems(page);
  fs.rmSync(downloads, {recursive: true, force: true});
});

test("F5 on the form ends the program through exit, and the page says so", async () => {
  const page = await openPage();
  await expectScreen(page, "", "form");
  await typeKeys(page, "F5");
  const ended = await page.waitFor(`!document.getElementById("ended").hidden && document.getElementById("ended-text").textContent`,
    "the end message");
  assert.equal(ended, `The program ended with status ${scriptRun("F5").status}.`);
  assertNoProblems(page);
});

test("a #keys= link types its keys first and reaches the plots", async () => {
  const page = await openPage("#keys=1%20Down%201%20Tab%201%20F10");
  await expectScreen(page, "1 Down 1 Tab 1 F10", "link-magnitude");
  await typeKeys(page, "Enter");
  await expectScreen(page, "1 Down 1 Tab 1 F10 Enter", "link-phase");
  assertNoProblems(page);
});

test("Run again brings the form back as at its F10 and plots the same; New form is empty; the link plots it too",
  async () => {
    const page = await openPage();
    await expectScreen(page, "", "form");
    await typeKeys(page, "1 Down 2 Bksp 1 Tab 1 F10");
    await expectScreen(page, "1 Down 2 Bksp 1 Tab 1 F10", "round-magnitude");
    const link = await page.waitFor(`!document.getElementById("filter-link").hidden && document.getElementById("filter-link").href`,
      "the link to this filter");
    assert.ok(link.endsWith("#keys=1%20Down%202%20Bksp%201%20Tab%201%20F10"), link);
    await typeKeys(page, "Enter Enter");
    await page.waitFor(`!document.getElementById("ended").hidden`, "the end");
    await page.evaluate(`document.getElementById("again").click()`);
    await expectScreen(page, "1 Down 2 Bksp 1 Tab 1", "round-form");
    await typeKeys(page, "F10");
    await expectScreen(page, "1 Down 2 Bksp 1 Tab 1 F10", "round-magnitude-again");
    await typeKeys(page, "Enter Enter");
    await page.waitFor(`!document.getElementById("ended").hidden`, "the end");
    await page.evaluate(`document.getElementById("fresh").click()`);
    await expectScreen(page, "", "round-fresh");
    assertNoProblems(page);

    const linked = await browser.newPage();
    await linked.send("Emulation.setDeviceMetricsOverride", {width: 1200, height: 1000, deviceScaleFactor: 1, mobile: false});
    await linked.send("Page.addScriptToEvaluateOnNewDocument", {source: compareInPage + listenInPage});
    await navigate(linked, link);
    await expectScreen(linked, "1 Down 2 Bksp 1 Tab 1 F10", "round-linked");
    assertNoProblems(linked);
  });

test("#coefficients= types a coefficient file's text, each number as the nearest of ten characters, and plots it", async () => {
  const file = "b = [4.824343357716230803e-03, 1];\r\na = [1 -0.5]; % MATLAB's way\n";
  const page = await openPage(`#coefficients=${encodeURIComponent(file)}`);
  await expectScreen(page, ".004824343 Down 1 Tab 1 Down -.5 F10", "coefficients-magnitude");
  assertNoProblems(page);
});

// The rounding lines of the batch run's summary for a coefficient file, "rounding: " taken off.
function batchRounding(file) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "filtresp-web-rounding-"));
  try {
    fs.copyFileSync(path.join(buildDir, "EGAVGA.BGI"), path.join(dir, "EGAVGA.BGI"));
    fs.writeFileSync(path.join(dir, "filter.txt"), file);
    const run = spawnSync(path.join(buildDir, "filtresp-script"),
                          ["--coefficients", "filter.txt", "--out", "out", "--quiet"],
                          {cwd: dir, encoding: "utf8", timeout: 60000, env: {PATH: "/usr/bin:/bin"}});
    assert.equal(run.status, 0, run.stderr);
    return fs.readFileSync(path.join(dir, "out", "summary.txt"), "utf8").split("\n")
      .filter((line) => line.startsWith("rounding: ")).map((line) => line.slice("rounding: ".length)).join("\n");
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

test("#coefficients= says what rounding to ten characters cost, as the native program does, and nothing when none", async () => {
  const cases = [
    // [what, file, typed, a line the report holds]
    ["values of eleven digits", "b = [0.12345678901 1];\na = [1 -0.9123456789];\n",
     ".123456789 Down 1 Tab 1 Down -.91234568 F10", /^2 of 4 coefficients rounded to fit ten characters; /],
    ["values that fit", "b = [1 1];\na = [1 -0.5];\n", "1 Down 1 Tab 1 Down -0.5 F10", null],
  ];
  for (const [what, file, typed, line] of cases) {
    const page = await openPage(`#coefficients=${encodeURIComponent(file)}`);
    await expectScreen(page, typed, `rounding-${what.replaceAll(/[^a-z0-9]+/gi, "-")}`);
    const shown = await page.evaluate(`(() => {
      const p = document.getElementById("rounding");
      return p.hidden ? null : p.textContent;
    })()`);
    const native = batchRounding(file);
    if (line === null) {
      assert.equal(native, "", what);
      assert.equal(shown, null, what);
    } else {
      assert.match(native, line, what);
      assert.equal(shown, native, what);
      assert.ok(shown.includes("\nlargest pole radius: "), what);
      await screenshot(page, "rounding-report");
    }
    assertNoProblems(page);
  }
});

test("#coefficients= that no coefficient file holds is refused with its line, and the form runs", async () => {
  const page = await openPage(`#coefficients=${encodeURIComponent("1 x\n1\n")}`);
  await expectScreen(page, "", "coefficients-refused");
  const status = await page.evaluate(`document.getElementById("status").textContent`);
  assert.ok(status.startsWith("The keys in the address were not typed: the coefficients line 1: 'x' is not a number"),
    status);
  assertNoProblems(page);
});

// The batch run's summary of the same keys, typed ahead, as the native program writes it.
function batchSummary(keys) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "filtresp-web-batch-"));
  try {
    fs.copyFileSync(path.join(buildDir, "EGAVGA.BGI"), path.join(dir, "EGAVGA.BGI"));
    const run = spawnSync(path.join(buildDir, "filtresp-script"), ["--type", keys, "--out", "out", "--quiet"],
                          {cwd: dir, encoding: "utf8", timeout: 60000, env: {PATH: "/usr/bin:/bin"}});
    assert.equal(run.status, 0, run.stderr);
    return fs.readFileSync(path.join(dir, "out", "summary.txt"), "utf8");
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

test("after F10 the analysis panel shows the batch report's numbers, and the report to save", async () => {
  const keys = "1 Down -0.5 Up Tab 1 Down -0.9";
  const page = await openPage(`#keys=${encodeURIComponent(keys)}%20F10`);
  await expectScreen(page, `${keys} F10`, "analysis-magnitude");
  await page.waitFor(`!document.getElementById("analysis").hidden &&
    document.getElementById("analysis-frame").contentWindow.report !== undefined`, "the analysis panel");
  const shown = await page.evaluate(`[...document.getElementById("analysis-frame").contentDocument
    .querySelectorAll("#summary tr")].map((row) => row.cells[0].textContent + ": " + row.cells[1].textContent + "\\n").join("")`);
  assert.equal(shown, batchSummary(keys));
  const inked = await page.evaluate(`(() => {
    const c = document.getElementById("analysis-frame").contentWindow.report.charts.magnitude.canvas;
    const pixels = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let blue = 0;
    for (let i = 0; i < pixels.length; i += 4) if (pixels[i + 2] > 150 && pixels[i] < 100 && pixels[i + 3] > 0) ++blue;
    return blue;
  })()`);
  assert.ok(inked > 200, `the magnitude chart has ${inked} pixels of its curve`);
  const saved = await page.evaluate(`fetch(document.getElementById("analysis-save").href).then((r) => r.text())`);
  assert.ok(saved.startsWith("<!DOCTYPE html>") && saved.includes("Chart.js"), "the report to save is the page");
  await screenshot(page, "analysis-panel");
  // The canvas is the classic one still: the phase plot after a key.
  await typeKeys(page, "Enter");
  await expectScreen(page, `${keys} F10 Enter`, "analysis-phase");
  assertNoProblems(page);
});

test("a #keys= link that is no key script is refused with a message, and the form runs", async () => {
  const page = await openPage("#keys=F10%20%C3%A9");
  await expectScreen(page, "", "link-refused");
  const status = await page.evaluate(`document.getElementById("status").textContent`);
  assert.match(status, /keys in the address were not typed/);
  assertNoProblems(page);
});

test("a link the page cannot type is refused, and the refusal stays in sight while the form runs", async () => {
  const cases = [
    // [what, fragment, the refusal]
    ["a lone %", "#keys=%", /not typed: they are not URL-encoded text\./],
    ["a byte that is no UTF-8", "#keys=%E9", /not typed: they are not URL-encoded text\./],
    ["UTF-8 cut short", "#keys=%E0%A4%A", /not typed: they are not URL-encoded text\./],
    // Ended the keys at the NUL, typing the 1 before it.
    ["a NUL", "#keys=1%00%20Down%201", /not typed: %00 is no key \(the key script writes byte 0 as #0\)\./],
    // Once overflowed the module's stack, and the page blamed its being opened as a file.
    ["1.4 MB of keys", `#keys=${"1".repeat(1400000)}`, /not typed: 1400000 characters, more than the 65536 a link/],
  ];
  for (const [what, fragment, refusal] of cases) {
    const page = await openPage(fragment);
    await expectScreen(page, "", `link-refused-${what.replaceAll(/[^a-z0-9]+/gi, "-")}`);
    const said = () => page.evaluate(`document.getElementById("status").textContent`);
    assert.match(await said(), refusal, what);
    // The keyboard's place changes with the focus; the refusal stays.
    await page.evaluate(`document.getElementById("monitor").blur()`);
    assert.match(await said(), refusal, `${what}, the screen left`);
    assert.match(await said(), /Click the screen to type on it\.$/);
    await page.evaluate(`document.getElementById("monitor").focus()`);
    assert.match(await said(), refusal, `${what}, the screen back`);
    assert.match(await said(), /Type on the screen: it has the keyboard\.$/);
    assertNoProblems(page);
  }
});

test("a link of almost the most a link may carry is typed", async () => {
  const page = await openPage(`#keys=${"%20".repeat(21000)}1%20Down%201%20Tab%201%20F10`);
  await expectScreen(page, "1 Down 1 Tab 1 F10", "link-long-magnitude");
  assert.doesNotMatch(await page.evaluate(`document.getElementById("status").textContent`), /not typed/);
  assertNoProblems(page);
});

test("a refused key sounds a 500 Hz square wave for about 100 ms", async () => {
  const page = await openPage();
  await expectScreen(page, "", "form");
  // The first key makes the page's audio context, and the test's tap is ready after it.
  await typeKeys(page, "Tab");
  await page.waitFor(`window.filtrespTestHeardUntil > 0`, "the audio tap");
  await typeKeys(page, "x");
  const tone = await page.waitFor(`(() => {
      const tone = window.filtrespTestTones[0];
      return tone && window.filtrespTestHeardUntil > tone.end + 0.01 ? tone : null;
    })()`, "a tone that starts and stops");
  const calls = await page.evaluate(`window.filtrespTestToneCalls`);
  const started = calls.find((c) => c.name === "start"), stopped = calls.find((c) => c.name === "stop");
  assert.ok(started && stopped, `the oscillator was started and stopped: ${JSON.stringify(calls)}`);
  // 100 ms of the page's timer, which never fires early; a loaded machine may stretch it,
  // not double it.
  const timed = (stopped.ms - started.ms) / 1000;
  assert.ok(timed >= 0.099 && timed < 0.2, `the page held the tone for ${timed} s`);
  // The sound lasts as long, to what the audio graph allows: the page schedules on the
  // audio clock as it last saw it, which moves a rendered block at a time, so each end of
  // the tone may land up to one block late; the 1 ms ramps and the quiet threshold add a
  // little.
  const sounded = tone.end - tone.start;
  const step = await page.evaluate(`window.filtrespTestClockStep`);
  assert.ok(Math.abs(sounded - timed) <= step + 0.002,
    `the tone sounded ${sounded} s for ${timed} s of the page's timer (the clock moves ${step} s at a time)`);
  assert.ok(tone.rises.length > 10, `${tone.rises.length} rising edges`);
  const hz = (tone.rises.length - 1) / (tone.rises[tone.rises.length - 1] - tone.rises[0]);
  assert.ok(Math.abs(hz - 500) < 5, `the tone is ${hz} Hz`);
  assertNoProblems(page);
});

test("on a HiDPI screen the picture is a whole multiple of the monitor's 4:3, in device pixels", async () => {
  const page = await openPage("", {deviceScaleFactor: 2});
  await expectScreen(page, "", "form-hidpi");
  const size = () => page.evaluate(`(() => { const r = document.getElementById("monitor").getBoundingClientRect();
      return [r.width * devicePixelRatio, r.height * devicePixelRatio]; })()`);
  // 2400 x 2000 device pixels, less the page's margins and lines below the screen:
  // three times 720 x 540, and three times 640 x 480.
  assert.deepEqual(await size(), [2160, 1620], "the text screen");
  await typeKeys(page, "1 Tab 1 F10");
  await expectScreen(page, "1 Tab 1 F10", "magnitude-hidpi");
  assert.deepEqual(await size(), [1920, 1440], "the 640 x 480 graphics screen");
  assertNoProblems(page);
});

// A phone: 390 x 844 CSS pixels at three device pixels each, touch only.
async function openPhonePage() {
  const page = await browser.newPage();
  await page.send("Emulation.setDeviceMetricsOverride", {width: 390, height: 844, deviceScaleFactor: 3, mobile: true});
  await page.send("Emulation.setTouchEmulationEnabled", {enabled: true, maxTouchPoints: 5});
  await page.send("Page.addScriptToEvaluateOnNewDocument", {source: compareInPage + listenInPage});
  await navigate(page, server.url);
  return page;
}

// A finger on the middle of the element the selector names, lifted again.
async function tap(page, selector) {
  const at = await page.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2}; })()`);
  await page.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: [at]});
  await page.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
}

async function tapKeys(page, names) {
  for (const name of names) await tap(page, `#touch-keys button[data-code="${name}"]`);
}

test("on a phone the strip of keys types the filter, the screen fills the width and stays put", async () => {
  const page = await openPhonePage();
  await expectScreen(page, "", "phone-form");
  assert.equal(await page.evaluate(`document.getElementById("touch-keys").hidden`), false, "the strip is shown");
  const codes = await page.evaluate(`[...document.querySelectorAll("#touch-keys button")].map((b) => b.dataset.code)`);
  for (const needed of ["Digit0", "Digit9", "Period", "Minus", "Tab", "ArrowLeft", "ArrowRight", "ArrowUp",
    "ArrowDown", "Backspace", "Enter", "F1", "F5", "F10", "Space"])
    assert.ok(codes.includes(needed), `a button for ${needed}`);
  // The page's width less its margins, in whole device pixels, 4:3.
  const size = await page.evaluate(`(() => { const r = document.getElementById("monitor").getBoundingClientRect();
      return [r.width * devicePixelRatio, r.height * devicePixelRatio,
              document.getElementById("screen").clientWidth * devicePixelRatio]; })()`);
  assert.equal(size[0], size[2], "the screen is as wide as the page");
  assert.equal(size[0], Math.round(size[0]));
  assert.ok(Math.abs(size[1] - (size[0] * 3) / 4) <= 1, `4:3: ${size}`);

  await tapKeys(page, ["Digit1", "ArrowDown", "Digit1", "Tab", "Digit1", "Period", "Digit5", "Backspace"]);
  await expectScreen(page, "1 Down 1 Tab 1 . 5 Bksp", "phone-form-filled");
  assert.equal(await page.evaluate("document.activeElement.id"), "monitor", "the screen keeps the focus");
  await tapKeys(page, ["F10"]);
  await expectScreen(page, "1 Down 1 Tab 1 . 5 Bksp F10", "phone-magnitude");

  // A finger dragged up the screen neither scrolls nor zooms the page; the same drag on
  // the notes below it scrolls it, so the page could scroll.
  const drag = async (selector) => {
    const at = await page.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
        return {x: r.left + r.width / 2, y: r.top + r.height / 2}; })()`);
    await page.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: [at]});
    for (let step = 1; step <= 10; ++step)
      await page.send("Input.dispatchTouchEvent", {type: "touchMove", touchPoints: [{x: at.x, y: at.y - 20 * step}]});
    await page.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
    await new Promise((resolve) => setTimeout(resolve, 300));
    return page.evaluate("[window.scrollY, window.visualViewport.scale]");
  };
  assert.equal(await page.evaluate(`getComputedStyle(document.getElementById("monitor")).touchAction`), "none");
  assert.deepEqual(await drag("#monitor"), [0, 1], "the page moved under the finger on the screen");
  await page.evaluate(`document.getElementById("about").open = true`);
  const [scrolled] = await drag(".note");
  assert.ok(scrolled > 0, "the page does not scroll at all: the drag test shows nothing");
  await page.evaluate("window.scrollTo(0, 0)");

  await tapKeys(page, ["Space"]);
  await expectScreen(page, "1 Down 1 Tab 1 . 5 Bksp F10 Space", "phone-phase");
  await screenshot(page, "phone-phase");
  assertNoProblems(page);
});

test("with a mouse and a keyboard there is no strip of keys", async () => {
  const page = await openPage();
  await expectScreen(page, "", "form-no-strip");
  assert.equal(await page.evaluate(`document.getElementById("touch-keys").hidden`), true);
});

test("the page server serves the page and nothing outside its folder", async () => {
  // The path as written, not normalised by a URL parser on this side.
  const get = (target) => new Promise((resolve, reject) => {
    const {hostname, port} = new URL(server.url);
    http.get({hostname, port, path: target}, (response) => {
      response.resume();
      resolve([response.statusCode, response.headers["content-type"]]);
    }).on("error", reject);
  });
  assert.deepEqual(await get("/"), [200, "text/html; charset=utf-8"]);
  assert.deepEqual(await get("/filtresp.wasm"), [200, "application/wasm"]);
  for (const outside of ["/../CMakeLists.txt", "/%2e%2e/CMakeLists.txt", "/..%2fCMakeLists.txt", "/%2e%2e%2f%2e%2e%2fetc/passwd",
                         "/a%00b", "/nothing-here.js"])
    assert.equal((await get(outside))[0], 404, outside);
});

test("the page server serves the page's own files only, by their real path, streamed", async () => {
  // A build folder as one may find it: the build's own files beside the page, a link
  // planted to a file outside, a listed name that is such a link, a huge module.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "filtresp-web-serve-"));
  for (const name of ["index.html", "page.js", "page-files.txt"])
    fs.copyFileSync(path.join(webDir, name), path.join(folder, name));
  fs.writeFileSync(path.join(folder, "CMakeCache.txt"), "FILTRESP_SECRET:STRING=build settings\n");
  fs.symlinkSync("/etc/passwd", path.join(folder, "passwd-link"));
  fs.symlinkSync("/etc/passwd", path.join(folder, "page.css"));
  const gib = 1 << 30;
  fs.closeSync(fs.openSync(path.join(folder, "filtresp.wasm"), "w"));
  fs.truncateSync(path.join(folder, "filtresp.wasm"), gib);
  const hostile = await startServer(folder);
  try {
    const {hostname, port} = new URL(hostile.url);
    const get = (target) => new Promise((resolve, reject) => {
      http.get({hostname, port, path: target}, (response) => {
        response.resume();
        resolve(response.statusCode);
      }).on("error", reject);
    });
    const cases = [
      // [path, status]
      ["/", 200], ["/index.html", 200], ["/page.js", 200],
      ["/CMakeCache.txt", 404], ["/passwd-link", 404], ["/page.css", 404], ["/page-files.txt", 404],
      ["/filtresp.js", 404],  // listed, not there
      ["/%2e%2e/CMakeLists.txt", 404], ["/index.html%00", 404],
    ];
    for (const [target, status] of cases) assert.equal(await get(target), status, target);

    // The first bytes of the huge file arrive while the server holds a few MB, not 1 GiB.
    const rssKb = () => Number(fs.readFileSync(`/proc/${hostile.pid}/status`, "utf8").match(/VmRSS:\s+(\d+)/)[1]);
    const seen = await new Promise((resolve, reject) => {
      const request = http.get({hostname, port, path: "/filtresp.wasm"}, (response) => {
        let got = 0;
        response.on("data", (chunk) => {
          got += chunk.length;
          if (got < 1 << 20) return;
          resolve({status: response.statusCode, length: Number(response.headers["content-length"]), rss: rssKb()});
          request.destroy();
        });
      });
      request.on("error", (error) => error.code === "ECONNRESET" || reject(error));
    });
    assert.deepEqual([seen.status, seen.length], [200, gib]);
    assert.ok(seen.rss < 200 * 1024, `the server holds ${seen.rss} kB while sending 1 GiB`);
  } finally {
    hostile.stop();
    fs.rmSync(folder, {recursive: true, force: true});
  }
});

test("the page server sends the browser each file compressed, and the file's own bytes to a client that takes none; 304 to one that has it",
  async () => {
    const listed = fs.readFileSync(path.join(webDir, "page-files.txt"), "utf8").split("\n").filter((name) => name);
    const page = await browser.newPage();
    const responses = new Map();
    page.on("Network.responseReceived", (p) => responses.set(new URL(p.response.url).pathname, p));
    await page.send("Network.enable");
    await navigate(page, `${server.url}index.html`);
    await page.waitFor(`performance.getEntriesByName("filtresp-draw").length > 0`, "the form");
    // The modules the page loads at their first use, fetched as it would.
    const later = listed.filter((name) => !responses.has(`/${name}`));
    await page.evaluate(`Promise.all(${JSON.stringify(later)}.map((name) => fetch(name).then((r) => r.arrayBuffer())))`);
    for (const name of listed) {
      const seen = responses.get(`/${name}`);
      assert.ok(seen, `the page fetched ${name}`);
      assert.equal(seen.response.headers["Content-Encoding"] || seen.response.headers["content-encoding"], "br", name);
      const {body, base64Encoded} = await page.send("Network.getResponseBody", {requestId: seen.requestId});
      const bytes = Buffer.from(body, base64Encoded ? "base64" : "utf8");
      assert.ok(bytes.equals(fs.readFileSync(path.join(webDir, name))), `${name} decompressed is the file`);
    }
    await browser.send("Target.closeTarget", {targetId: page.targetId});

    const {hostname, port} = new URL(server.url);
    const get = (target, accept, more = {}) => new Promise((resolve, reject) => {
      const headers = {...(accept === undefined ? {} : {"Accept-Encoding": accept}), ...more};
      http.get({hostname, port, path: target, headers}, (response) => {
        const chunks = [];
        response.on("data", (chunk) => chunks.push(chunk));
        response.on("end", () => resolve({status: response.statusCode, tag: response.headers.etag,
          encoding: response.headers["content-encoding"], body: Buffer.concat(chunks)}));
      }).on("error", reject);
    });
    const decode = {br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, undefined: (bytes) => bytes};
    const wasm = fs.readFileSync(path.join(webDir, "filtresp.wasm"));
    const cases = [
      // [Accept-Encoding (undefined: none sent), the encoding answered]
      [undefined, undefined], ["identity", undefined], ["gzip", "gzip"], ["gzip, deflate, br", "br"],
      ["br;q=0, gzip", "gzip"], ["*", "br"], ["br;q=0, gzip;q=0", undefined],
    ];
    for (const [accept, encoding] of cases) {
      const answer = await get("/filtresp.wasm", accept);
      assert.equal(answer.encoding, encoding, `Accept-Encoding: ${accept}`);
      assert.ok(decode[answer.encoding](answer.body).equals(wasm), `Accept-Encoding: ${accept}: the module's bytes`);
    }
    // A browser that has the file already gets 304 and no body; in another encoding, the file.
    const {tag} = await get("/filtresp.wasm", "br");
    assert.deepEqual([(await get("/filtresp.wasm", "br", {"If-None-Match": tag})).status,
      (await get("/filtresp.wasm", "br", {"If-None-Match": tag})).body.length], [304, 0]);
    assert.equal((await get("/filtresp.wasm", "gzip", {"If-None-Match": tag})).status, 200);

    // A compressed file older than its file (left from another build) is passed over.
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "filtresp-web-stale-"));
    fs.writeFileSync(path.join(folder, "page-files.txt"), "index.html\n");
    fs.writeFileSync(path.join(folder, "index.html.br"), zlib.brotliCompressSync("<p>an older page</p>"));
    fs.utimesSync(path.join(folder, "index.html.br"), new Date(2000, 0, 1), new Date(2000, 0, 1));
    fs.writeFileSync(path.join(folder, "index.html"), "<p>the page</p>");
    const stale = await startServer(folder);
    try {
      const answer = await new Promise((resolve, reject) => {
        const url = new URL(stale.url);
        http.get({hostname: url.hostname, port: url.port, path: "/", headers: {"Accept-Encoding": "br"}}, (response) => {
          const chunks = [];
          response.on("data", (chunk) => chunks.push(chunk));
          response.on("end", () => resolve([response.headers["content-encoding"], Buffer.concat(chunks).toString()]));
        }).on("error", reject);
      });
      assert.deepEqual(answer, [undefined, "<p>the page</p>"]);
    } finally {
      stale.stop();
      fs.rmSync(folder, {recursive: true, force: true});
    }
  });

test("the browser keeps its own shortcuts; the program's keys are the page's", async () => {
  const page = await openPage();
  await expectScreen(page, "", "form");
  const cases = [
    // [what, key, code, modifiers, taken by the page]
    ["reload", "r", "KeyR", {ctrlKey: true}, false],
    ["close the tab", "w", "KeyW", {ctrlKey: true}, false],
    ["new tab", "t", "KeyT", {ctrlKey: true}, false],
    ["next tab", "Tab", "Tab", {ctrlKey: true}, false],
    ["zoom in", "+", "Equal", {ctrlKey: true, shiftKey: true}, false],
    ["zoom back", "0", "Digit0", {ctrlKey: true}, false],
    ["developer tools", "I", "KeyI", {ctrlKey: true, shiftKey: true}, false],
    ["F12", "F12", "F12", {}, false],
    ["full screen", "F11", "F11", {}, false],
    ["Cmd or Windows key", "c", "KeyC", {metaKey: true}, false],
    ["back", "ArrowLeft", "ArrowLeft", {altKey: true}, false],
    ["Tab moves between the columns", "Tab", "Tab", {}, true],
    ["Backspace", "Backspace", "Backspace", {}, true],
    ["Ctrl-C is the PC's 3", "c", "KeyC", {ctrlKey: true}, true],
    ["Alt-A", "a", "KeyA", {altKey: true}, true],
    ["Shift-Tab", "Tab", "Tab", {shiftKey: true}, true],
    ["F1, help (not the browser's)", "F1", "F1", {}, true],
    ["F5, quit (not reload)", "F5", "F5", {}, true],
  ];
  const results = await page.evaluate(`${JSON.stringify(cases)}.map(([what, key, code, modifiers]) => {
      const event = new KeyboardEvent("keydown", {key, code, cancelable: true, bubbles: true, ...modifiers});
      document.getElementById("monitor").dispatchEvent(event);
      return event.defaultPrevented;
    })`);
  cases.forEach(([what, , , , taken], i) => assert.equal(results[i], taken, what));
  assertNoProblems(page);
});

test("without its module the page says the PC could not start, instead of waiting", async () => {
  const partial = fs.mkdtempSync(path.join(os.tmpdir(), "filtresp-web-partial-"));
  for (const name of ["index.html", "page.js", "page.css", "filtresp.js", "page-files.txt"])
    fs.copyFileSync(path.join(webDir, name), path.join(partial, name));
  const partialServer = await startServer(partial);
  try {
    const page = await browser.newPage();
    await navigate(page, partialServer.url);
    const said = await page.waitFor(`(() => { const t = document.getElementById("status").textContent;
        return t.startsWith("The PC could not start") ? t : null; })()`, "the page saying so");
    assert.match(said, /from a web server/);
  } finally {
    partialServer.stop();
    fs.rmSync(partial, {recursive: true, force: true});
  }
});

// report.html, as filtresp-script writes it, opened from the file in headless chromium:
// no request leaves the page, every chart is drawn, the readout under the pointer is
// the CSV's value at that frequency, and a drag, the range fields and Reset set the
// frequency axis of the three frequency charts together.
import assert from "node:assert/strict";
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {after, before, test} from "node:test";

import {Browser} from "./browser.mjs";

const buildDir = process.env.FILTRESP_BUILD_DIR || path.resolve("build");
const work = fs.mkdtempSync(path.join(os.tmpdir(), "filtresp-report-"));
let browser;

before(async () => {
  browser = await Browser.launch();
});
after(async () => {
  await browser.close();
  fs.rmSync(work, {recursive: true, force: true});
});

// A batch run of the filter; its folder.
function batch(name, coefficients, options = []) {
  const dir = path.join(work, name);
  fs.mkdirSync(dir, {recursive: true});
  fs.copyFileSync(path.join(buildDir, "EGAVGA.BGI"), path.join(dir, "EGAVGA.BGI"));
  fs.writeFileSync(path.join(dir, "f.txt"), coefficients);
  const run = spawnSync(path.join(buildDir, "filtresp-script"),
                        ["--coefficients", "f.txt", "--out", "out", "--quiet", ...options],
                        {cwd: dir, env: {PATH: "/usr/bin:/bin"}, encoding: "utf8"});
  assert.equal(run.status, 0, run.stderr);
  return path.join(dir, "out");
}

function csvColumn(file, name) {
  const lines = fs.readFileSync(file, "utf8").trim().split("\n");
  const at = lines[0].split(",").indexOf(name);
  return lines.slice(1).map((line) => line.split(",")[at]);
}

async function open(folder) {
  const page = await browser.newPage();
  await page.send("Page.navigate", {url: `file://${folder}/report.html`});
  await page.waitFor("window.report !== undefined", "the report's charts");
  return page;
}

// Moves the mouse as a person does, in page coordinates.
async function mouse(page, type, x, y, buttons = 0) {
  const button = type === "mouseMoved" && !buttons ? "none" : "left";
  await page.send("Input.dispatchMouseEvent", {type, x, y, button, buttons,
                                               clickCount: type === "mouseMoved" ? 0 : 1});
}

// Where a frequency lies on a chart's canvas, in page coordinates.
async function pointOf(page, chart, x) {
  return page.evaluate(`(() => {
    const c = report.charts.${chart};
    c.canvas.scrollIntoView({block: "center"});
    const r = c.canvas.getBoundingClientRect();
    return {x: r.left + c.scales.x.getPixelForValue(${x}), y: r.top + (c.chartArea.top + c.chartArea.bottom) / 2};
  })()`);
}

test("the charts are drawn from the file alone, and the readout is the CSV's value", async () => {
  // 201 points: several pixels apart, so the pointer picks one.
  const out = batch("resonator", "1 0 -1\n1 -1.8 0.9025\n", ["--points", "201"]);
  const page = await open(out);
  assert.deepEqual(await page.evaluate("performance.getEntriesByType('resource').map((e) => e.name)"), [],
                   "the page asked for something outside itself");
  const inked = await page.evaluate(`Object.fromEntries(Object.entries(report.charts).map(([name, c]) => {
    const ctx = c.canvas.getContext("2d");
    const {width, height} = c.canvas;
    const pixels = ctx.getImageData(0, 0, width, height).data;
    let blue = 0;
    for (let i = 0; i < pixels.length; i += 4)
      if (pixels[i + 2] > 150 && pixels[i] < 100 && pixels[i + 3] > 0) ++blue;
    return [name, blue];
  }))`);
  for (const [name, blue] of Object.entries(inked)) assert.ok(blue > 200, `${name}: ${blue} pixels of its curve`);
  assert.ok((await page.evaluate("document.querySelector('#summary').textContent")).includes("stable"));

  // f/fN = 0.3 is grid point 60.
  const k = 60;
  const frequency = Number(csvColumn(path.join(out, "analysis.csv"), "f_over_fN")[k]);
  for (const [chart, id, column] of [["magnitude", "magnitude", "magnitude_db"],
                                     ["phase", "phase", "phase_unwrapped"],
                                     ["groupDelay", "group-delay", "group_delay_samples"]]) {
    const at = await pointOf(page, chart, frequency);
    await mouse(page, "mouseMoved", at.x, at.y);
    const readout = await page.evaluate(`document.getElementById("${id}-readout").textContent`);
    const expected = csvColumn(path.join(out, "analysis.csv"), column)[k];
    const shown = readout.match(new RegExp(`${column} (\\S+)$`));
    assert.ok(shown, `${chart}: readout "${readout}"`);
    assert.equal(Number(shown[1]), Number(expected), `${chart}: readout "${readout}", CSV ${expected}`);
    assert.ok(readout.startsWith(`f_over_fN ${frequency}:`), readout);
  }
  assert.deepEqual(page.problems, []);
});

test("a drag zooms every frequency axis, the range fields set it, Reset and a double click undo it", async () => {
  const out = batch("lowpass", "0.0048243 0.0192974 0.0289461 0.0192974 0.0048243\n1 -2.369513 2.3139884 -1.0546654 0.1873795\n",
                    ["--fs", "48000"]);
  const page = await open(out);
  const axes = () => page.evaluate(`["magnitude", "phase", "groupDelay"].map((n) =>
    [report.charts[n].scales.x.min, report.charts[n].scales.x.max])`);
  assert.deepEqual(await axes(), [[0, 24000], [0, 24000], [0, 24000]]);

  const from = await pointOf(page, "magnitude", 2000);
  const to = await pointOf(page, "magnitude", 6000);
  await mouse(page, "mouseMoved", from.x, from.y);
  await mouse(page, "mousePressed", from.x, from.y, 1);
  await mouse(page, "mouseMoved", (from.x + to.x) / 2, from.y, 1);
  await mouse(page, "mouseMoved", to.x, to.y, 1);
  await mouse(page, "mouseReleased", to.x, to.y);
  const zoomed = await axes();
  for (const [min, max] of zoomed) {
    assert.ok(Math.abs(min - 2000) < 100 && Math.abs(max - 6000) < 100, `zoomed to ${min}..${max}`);
  }
  assert.deepEqual(zoomed[1], zoomed[0]);
  assert.deepEqual(zoomed[2], zoomed[0]);

  await page.evaluate(`(() => {
    const from = document.getElementById("from"), to = document.getElementById("to");
    from.value = "100"; to.value = "500";
    to.dispatchEvent(new Event("change"));
  })()`);
  assert.deepEqual(await axes(), [[100, 500], [100, 500], [100, 500]]);

  await page.evaluate(`document.getElementById("reset").click()`);
  assert.deepEqual(await axes(), [[0, 24000], [0, 24000], [0, 24000]]);

  await page.evaluate(`report.setRange(1000, 2000)`);
  const middle = await pointOf(page, "phase", 1500);
  await page.send("Input.dispatchMouseEvent", {type: "mousePressed", x: middle.x, y: middle.y, button: "left",
                                               buttons: 1, clickCount: 2});
  await page.send("Input.dispatchMouseEvent", {type: "mouseReleased", x: middle.x, y: middle.y, button: "left",
                                               clickCount: 2});
  assert.deepEqual(await axes(), [[0, 24000], [0, 24000], [0, 24000]]);
  const shot = await page.send("Page.captureScreenshot", {format: "png", captureBeyondViewport: true});
  fs.writeFileSync(path.join(buildDir, "report-test.png"), Buffer.from(shot.data, "base64"));
  assert.deepEqual(page.problems, []);
});

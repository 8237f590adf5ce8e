/*
 * Builds a report as one HTML string: a summary table, five charts and the JavaScript that draws
 * them. report_html puts the parts in order; data_object turns the Report into a JavaScript object
 * literal D, and the fixed script reads D by its key names and finds the page's elements by the
 * ids that section writes. C++ and script are thus tied by names alone, which no compiler checks.
 * The order in the page matters as well: elements first, then the chart library, then D, then the
 * script.
 */
#include "analysis/report_html.h"

#include <cmath>
#include <numbers>

#include "analysis/number_text.h"

namespace analysis {
namespace {

// Works one character at a time into a new string, so the ampersand of an entity just written is
// not escaped again. A single quote passes unchanged; the results are used only as element text,
// not inside an attribute.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// A number as JavaScript reads it back to the same double: the CSV's digits, with NaN
// and the infinities spelled as the language does.
std::string js(double value) {
    if (std::isnan(value)) return "NaN";
    // exact_text would give inf and -inf, which JavaScript would take for the name of a variable.
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return exact_text(value);
}

// of is called with each index from 0 to n - 1 and gives a double; n = 0 gives [], still a valid
// array.
template <typename Of>
std::string js_array(std::size_t n, Of of) {
    std::string out = "[";
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) out += ',';
        out += js(of(i));
    }
    return out + "]";
}

// Each root becomes [real, imaginary, multiplicity]; the script reads these by position as r[0],
// r[1] and r[2], so the order is fixed.
std::string js_roots(const std::vector<Root>& roots) {
    std::string out = "[";
    for (const Root& r : roots) {
        if (out.size() > 1) out += ',';
        out +=
            "[" + js(r.value.real()) + "," + js(r.value.imag()) + "," + std::to_string(r.multiplicity) + "]";
    }
    return out + "]";
}

// Writes the object the script knows as D. Three keys double as column names: magnitude_db,
// phase_unwrapped and group_delay_samples are passed to frequencyChart as text, looked up as
// D[column] and shown in the readout, so a key renamed here leaves its chart without data unless
// the script changes too.
std::string data_object(const Report& r) {
    const auto& g = r.grid;
    const bool hz = r.options.fs_hz > 0;
    // A peak of 0 dB puts the line at -half_power_db. An infinite or NaN peak carries through the
    // subtraction and is caught by the isfinite test below.
    const double level = r.summary.peak_gain_db - half_power_db;
    std::string d = "{";
    d += "hz:" + std::string(hz ? "true" : "false") + ",log:" + (r.options.log_frequency ? "true" : "false");
    // null tells the script to leave out the -3 dB line and to leave the lower end of the
    // magnitude axis to the chart library.
    d += ",level:" + (r.summary.defined && std::isfinite(level) ? js(level) : std::string("null"));
    // Read by the script only where level is not null: the axis then starts at the lowest finite
    // value or 200 dB below the peak, whichever is higher.
    d += ",peak:" + js(r.summary.peak_gain_db);
    d += ",f:" + js_array(g.size(), [&](std::size_t i) { return g[i].f_over_fN; });
    // The x axis in the unit shown, from the same formula as the CSV. The script finds the point
    // under the mouse by bisection, which works only while these values ascend, as the grid's do.
    d += ",x:" + js_array(g.size(), [&](std::size_t i) {
             return hz ? g[i].f_over_fN * r.options.fs_hz / 2 : g[i].f_over_fN;
         });
    // Values that are not finite stay in the array: the script draws them as a gap, by swapping in
    // null, and still reads them out as nan, inf or -inf.
    d += ",magnitude_db:" + js_array(g.size(), [&](std::size_t i) { return g[i].value.magnitude_db; });
    d += ",phase_unwrapped:" + js_array(g.size(), [&](std::size_t i) { return g[i].phase_unwrapped; });
    d += ",group_delay_samples:" + js_array(g.size(), [&](std::size_t i) { return g[i].value.group_delay; });
    d += ",zeros:" + js_roots(r.roots.zeros) + ",poles:" + js_roots(r.roots.poles);
    // The sample number is not sent; the script takes it from the index. It clamps the readout to
    // the length of impulse and reads step at the same index, so the two need equal lengths.
    d += ",impulse:" + js_array(r.time.impulse.size(), [&](std::size_t i) { return r.time.impulse[i]; });
    d += ",step:" + js_array(r.time.step.size(), [&](std::size_t i) { return r.time.step[i]; });
    return d + "}";
}

// Takes the text of summary_txt apart instead of formatting the figures again, so the two agree. A
// line "a: b: c" splits at the first colon and space into "a" and "b: c".
std::string summary_table(const Report& r) {
    std::string rows;
    const std::string text = summary_txt(r);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // Without a final newline end is npos, and end - at is then far past the end; substr cuts
        // it to what is left.
        const std::string line = text.substr(at, end - at);
        // Moves past the newline, or to the end to stop the loop. Text that ends in a newline
        // leaves at equal to its size, so no empty last row appears.
        at = end == std::string::npos ? text.size() : end + 1;
        // A line without colon and space goes whole into the heading cell, since substr up to npos
        // takes it all, and its value cell stays empty.
        const std::size_t colon = line.find(": ");
        rows += "<tr><th>" + escaped(line.substr(0, colon)) + "</th><td>" +
                escaped(colon == std::string::npos ? "" : line.substr(colon + 2)) + "</td></tr>\n";
    }
    return "<table id=\"summary\">\n" + rows + "</table>\n";
}

// The script turns the chart library's fixed aspect ratio off, so a canvas takes the size of its
// box: .chart must be positioned and have a height of its own. The square class makes the
// pole-zero box as wide as it is high, to keep the unit circle close to round.
constexpr const char* style = R"css(
body { font-family: sans-serif; margin: 1.5em auto; max-width: 980px; color: #222; }
h1 { font-size: 1.4em; }
table#summary { border-collapse: collapse; margin-bottom: 1.5em; }
table#summary th, table#summary td { text-align: left; padding: 0.2em 1em 0.2em 0; border-bottom: 1px solid #ddd; }
.range { margin: 0.5em 0 1em; }
.range input { width: 9em; }
section { margin-bottom: 2em; }
h2 { font-size: 1.1em; margin-bottom: 0.3em; }
.readout { font-family: monospace; min-height: 1.3em; color: #333; }
.chart { position: relative; height: 340px; }
.chart.square { height: 480px; width: 480px; }
canvas { cursor: crosshair; }
)css";

// The charts. The data object D comes first; Chart.js is above.
constexpr const char* script = R"js(
"use strict";
const text = (v) => Number.isNaN(v) ? "nan" : v === Infinity ? "inf" : v === -Infinity ? "-inf" : String(v);
const xName = D.hz ? "frequency_hz" : "f_over_fN";
const full = {min: D.x[0], max: D.x[D.x.length - 1]};
Chart.defaults.animation = false;
Chart.defaults.font.family = "sans-serif";

function points(xs, ys) {
  const out = new Array(ys.length);
  for (let i = 0; i < ys.length; ++i) out[i] = {x: xs[i], y: Number.isFinite(ys[i]) ? ys[i] : null};
  return out;
}

// The grid point nearest x, by bisection on the ascending grid.
function nearest(xs, x) {
  let lo = 0, hi = xs.length - 1;
  while (hi - lo > 1) {
    const mid = (lo + hi) >> 1;
    if (xs[mid] <= x) lo = mid; else hi = mid;
  }
  return Math.abs(xs[hi] - x) < Math.abs(xs[lo] - x) ? hi : lo;
}

// A vertical line at the point read out, and the band of a drag.
const marks = {
  id: "marks",
  afterDatasetsDraw(chart) {
    const s = chart.$state;
    if (!s) return;
    const {ctx, chartArea: a} = chart;
    ctx.save();
    if (s.drag) {
      ctx.fillStyle = "rgba(40, 100, 200, 0.15)";
      ctx.fillRect(Math.min(s.drag.from, s.drag.to), a.top, Math.abs(s.drag.to - s.drag.from), a.bottom - a.top);
    }
    if (s.index !== null && s.index !== undefined && s.xs) {
      const px = chart.scales.x.getPixelForValue(s.xs[s.index]);
      if (px >= a.left && px <= a.right) {
        ctx.strokeStyle = "rgba(0, 0, 0, 0.4)";
        ctx.beginPath(); ctx.moveTo(px, a.top); ctx.lineTo(px, a.bottom); ctx.stroke();
      }
    }
    ctx.restore();
  },
};

const frequencyCharts = [];

function setRange(from, to) {
  if (!(to > from)) return;
  for (const chart of frequencyCharts) {
    chart.options.scales.x.min = from;
    chart.options.scales.x.max = to;
    chart.update("none");
  }
  document.getElementById("from").value = from;
  document.getElementById("to").value = to;
}

function reset() { setRange(full.min, full.max); }

function frequencyChart(id, column, title, unit, extra) {
  const canvas = document.getElementById(id);
  const readout = document.getElementById(id + "-readout");
  const ys = D[column];
  const datasets = [{label: title, data: points(D.x, ys), borderColor: "#2060c0", borderWidth: 2,
                     pointRadius: 0, spanGaps: false}];
  if (extra) datasets.push(extra);
  const chart = new Chart(canvas, {
    type: "line",
    data: {datasets},
    options: {
      parsing: false, normalized: true, maintainAspectRatio: false,
      interaction: {mode: "nearest", intersect: false, axis: "x"},
      plugins: {tooltip: {enabled: false}, decimation: {enabled: true, algorithm: "min-max"}},
      scales: {
        x: {type: D.log ? "logarithmic" : "linear", min: full.min, max: full.max,
            title: {display: true, text: D.hz ? "frequency (Hz)" : "f / fN"}},
        y: {title: {display: true, text: unit}},
      },
    },
    plugins: [marks],
  });
  chart.$state = {index: null, xs: D.x, drag: null};
  if (id === "magnitude" && D.level !== null) {
    const finite = ys.filter(Number.isFinite);
    chart.options.scales.y.min = Math.max(Math.min(...finite), D.peak - 200);
    chart.update("none");
  }
  canvas.addEventListener("mousemove", (e) => {
    const x = chart.scales.x.getValueForPixel(e.offsetX);
    const i = nearest(D.x, x);
    chart.$state.index = i;
    readout.textContent = `${xName} ${text(D.x[i])}: ${column} ${text(ys[i])}`;
    readout.dataset.index = i;
    if (chart.$state.drag) chart.$state.drag.to = e.offsetX;
    chart.draw();
  });
  canvas.addEventListener("mousedown", (e) => { chart.$state.drag = {from: e.offsetX, to: e.offsetX}; });
  window.addEventListener("mouseup", (e) => {
    const drag = chart.$state.drag;
    if (!drag) return;
    chart.$state.drag = null;
    if (Math.abs(drag.to - drag.from) < 4) { chart.draw(); return; }
    const a = chart.scales.x.getValueForPixel(Math.min(drag.from, drag.to));
    const b = chart.scales.x.getValueForPixel(Math.max(drag.from, drag.to));
    setRange(a, b);
  });
  canvas.addEventListener("dblclick", reset);
  frequencyCharts.push(chart);
  return chart;
}

const charts = {};
charts.magnitude = frequencyChart("magnitude", "magnitude_db", "|H|", "dB", D.level === null ? null : {
  label: "-3 dB", data: [{x: full.min, y: D.level}, {x: full.max, y: D.level}], borderColor: "#d03030",
  borderDash: [6, 4], borderWidth: 1, pointRadius: 0});
charts.phase = frequencyChart("phase", "phase_unwrapped", "unwrapped phase", "radians");
charts.groupDelay = frequencyChart("group-delay", "group_delay_samples", "group delay", "samples");

// Poles and zeros on equal axes, with the unit circle; a multiplicity above one is
// written beside its root.
(function () {
  const canvas = document.getElementById("pole-zero");
  const readout = document.getElementById("pole-zero-readout");
  const roots = D.zeros.map((r) => ({kind: "zero", r})).concat(D.poles.map((r) => ({kind: "pole", r})));
  let reach = 1.2;
  for (const {r} of roots) reach = Math.max(reach, 1.1 * Math.abs(r[0]), 1.1 * Math.abs(r[1]));
  const circle = [];
  for (let k = 0; k <= 360; ++k) circle.push({x: Math.cos(k * Math.PI / 180), y: Math.sin(k * Math.PI / 180)});
  const labels = {
    id: "multiplicity",
    afterDatasetsDraw(chart) {
      const {ctx} = chart;
      ctx.save();
      ctx.fillStyle = "#222";
      ctx.font = "12px sans-serif";
      for (const {r} of roots) {
        if (r[2] < 2) continue;
        ctx.fillText(String(r[2]), chart.scales.x.getPixelForValue(r[0]) + 8, chart.scales.y.getPixelForValue(r[1]) - 8);
      }
      ctx.restore();
    },
  };
  charts.poleZero = new Chart(canvas, {
    type: "scatter",
    data: {datasets: [
      {label: "unit circle", data: circle, showLine: true, pointRadius: 0, borderColor: "#999", borderWidth: 1},
      {label: "zeros", data: D.zeros.map((r) => ({x: r[0], y: r[1]})), pointStyle: "circle", pointRadius: 7,
       borderColor: "#2060c0", borderWidth: 2, backgroundColor: "rgba(0,0,0,0)"},
      {label: "poles", data: D.poles.map((r) => ({x: r[0], y: r[1]})), pointStyle: "crossRot", pointRadius: 8,
       borderColor: "#d03030", borderWidth: 2},
    ]},
    options: {
      maintainAspectRatio: false, parsing: false,
      plugins: {tooltip: {enabled: false}},
      scales: {x: {type: "linear", min: -reach, max: reach, title: {display: true, text: "real"}},
               y: {type: "linear", min: -reach, max: reach, title: {display: true, text: "imaginary"}}},
    },
    plugins: [labels],
  });
  canvas.addEventListener("mousemove", (e) => {
    const x = charts.poleZero.scales.x.getValueForPixel(e.offsetX);
    const y = charts.poleZero.scales.y.getValueForPixel(e.offsetY);
    let best = null;
    for (const root of roots) {
      const d = Math.hypot(root.r[0] - x, root.r[1] - y);
      if (!best || d < best.d) best = {d, root};
    }
    if (!best) return;
    const [re, im, m] = best.root.r;
    readout.textContent = `${best.root.kind} ${text(re)} ${im < 0 ? "-" : "+"} ${text(Math.abs(im))}j` +
                          `, radius ${text(Math.hypot(re, im))}` + (m > 1 ? `, multiplicity ${m}` : "");
  });
})();

(function () {
  const canvas = document.getElementById("impulse-step");
  const readout = document.getElementById("impulse-step-readout");
  const n = D.impulse.map((_, i) => i);
  charts.impulseStep = new Chart(canvas, {
    type: "line",
    data: {datasets: [
      {label: "impulse", data: points(n, D.impulse), showLine: false, pointRadius: 3, borderColor: "#2060c0",
       backgroundColor: "#2060c0"},
      {label: "step", data: points(n, D.step), stepped: "before", pointRadius: 0, borderColor: "#e08020",
       borderWidth: 2},
    ]},
    options: {
      parsing: false, maintainAspectRatio: false,
      plugins: {tooltip: {enabled: false}},
      scales: {x: {type: "linear", title: {display: true, text: "n (samples)"}}, y: {title: {display: true, text: "y[n]"}}},
    },
  });
  canvas.addEventListener("mousemove", (e) => {
    const i = Math.max(0, Math.min(n.length - 1, Math.round(charts.impulseStep.scales.x.getValueForPixel(e.offsetX))));
    readout.textContent = `n ${i}: impulse ${text(D.impulse[i])}, step ${text(D.step[i])}`;
  });
})();

document.getElementById("from").addEventListener("change", () =>
  setRange(Number(document.getElementById("from").value), Number(document.getElementById("to").value)));
document.getElementById("to").addEventListener("change", () =>
  setRange(Number(document.getElementById("from").value), Number(document.getElementById("to").value)));
document.getElementById("reset").addEventListener("click", reset);
document.getElementById("from").value = full.min;
document.getElementById("to").value = full.max;
window.report = {charts, setRange, reset, data: D};
)js";

// The id serves twice: on the canvas and, with -readout added, on the line below it that shows the
// value under the mouse. The script looks up both. id and title go in as they are, without
// escaped, so they have to be plain text.
std::string section(const char* id, const char* title, bool square = false) {
    return std::string("<section><h2>") + title + "</h2>\n<div class=\"chart" + (square ? " square" : "") +
           "\"><canvas id=\"" + id + "\"></canvas></div>\n<div class=\"readout\" id=\"" + id +
           "-readout\"></div></section>\n";
}

}  // namespace

std::string report_html(const Report& report, const std::string& title) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>filtresp: " +
        escaped(title) + "</title>\n<style>" + style + "</style>\n</head>\n<body>\n";
    page += "<h1>filtresp: " + escaped(title) + "</h1>\n";
    page += summary_table(report);
    // Stops before the charts and their scripts, and closes the page itself, so an addition to the
    // end of the page has to be made here too.
    if (!report.summary.defined) {
        page +=
            "<p>The denominator is all zero: H has no value, there is nothing to "
            "draw.</p>\n</body>\n</html>\n";
        return page;
    }
    // The ids from, to and reset are used by the script as soon as it loads: it fills the inputs
    // with the full range and attaches its handlers.
    page +=
        "<div class=\"range\">frequency from <input id=\"from\" type=\"number\" step=\"any\"> to "
        "<input id=\"to\" type=\"number\" step=\"any\"> <button id=\"reset\">Reset</button> "
        "(or drag across a chart; a double click resets)</div>\n";
    page += section("magnitude", "Magnitude (dB)");
    page += section("phase", "Phase, unwrapped");
    page += section("group-delay", "Group delay");
    page += section("pole-zero", "Poles and zeros", true);
    page += section("impulse-step", "Impulse and step responses");
    // Comes before the script below, which uses Chart the moment it runs.
    page += "<script>\n" + chart_js() + "\n</script>\n";
    // D is declared ahead of the code that reads it. It carries numbers, arrays, true, false and
    // null but no text from the caller, so escaped is not applied; entities would not be decoded
    // inside a script element.
    page += "<script>\nconst D = " + data_object(report) + ";\n" + script + "</script>\n</body>\n</html>\n";
    return page;
}

}  // namespace analysis

// The page around the module: the canvas, the keyboard, the speaker, the printouts, and
// a fresh machine for each run. The module calls the hooks of Run (Module.page).
"use strict";

const canvas = document.getElementById("monitor");
const context = canvas.getContext("2d");
const statusLine = document.getElementById("status");
const roundingLine = document.getElementById("rounding");
const endedLine = document.getElementById("ended");
const endedText = document.getElementById("ended-text");
const againButton = document.getElementById("again");
const freshButton = document.getElementById("fresh");
const filterLink = document.getElementById("filter-link");
const printoutSection = document.getElementById("printouts");
const jobList = document.getElementById("jobs");
const touchKeys = document.getElementById("touch-keys");

// Browser shortcuts the page must not take: leaving them to the browser keeps the person
// in control of their window. The About section of the page lists them.
function leftToBrowser(e) {
  if (e.metaKey) return true;
  if (e.key === "F11" || e.key === "F12") return true;
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  if (e.ctrlKey && e.shiftKey && ["i", "j", "c"].includes(key)) return true;
  const ctrlKeys = ["r", "w", "t", "n", "q", "Tab", "PageUp", "PageDown", "+", "-", "=", "0"];
  if (e.ctrlKey && !e.altKey && ctrlKeys.includes(key)) return true;
  if (e.altKey && !e.ctrlKey && ["F4", "ArrowLeft", "ArrowRight", "Home"].includes(e.key)) return true;
  return false;
}

// Browsers allow sound only from a page the person has pressed a key or clicked on, so
// the context is made (or woken) in those events' handlers.
const speaker = {
  context: null,
  oscillator: null,
  gain: null,
  // Only a real key or click lets it start (a modifier pressed alone does not): trying
  // at any other moment only earns a warning.
  unlock(event) {
    if (!event.isTrusted) return;
    if (navigator.userActivation && !navigator.userActivation.isActive) return;
    if (!this.context) {
      const AudioContextClass = window.AudioContext || window.webkitAudioContext;
      if (!AudioContextClass) return;
      this.context = new AudioContextClass();
    }
    if (this.context.state === "suspended") this.context.resume();
  },
  // A square wave as the PC speaker's, started and stopped with a ramp of 1 ms so it
  // does not click.
  tone(frequencyHz) {
    const audio = this.context;
    if (!audio) return;
    const now = audio.currentTime;
    if (this.oscillator) {
      this.gain.gain.setValueAtTime(this.gain.gain.value, now);
      this.gain.gain.linearRampToValueAtTime(0, now + 0.001);
      this.oscillator.stop(now + 0.001);
      this.oscillator = null;
    }
    if (frequencyHz <= 0) return;
    this.gain = audio.createGain();
    this.gain.gain.setValueAtTime(0, now);
    this.gain.gain.linearRampToValueAtTime(0.15, now + 0.001);
    this.oscillator = audio.createOscillator();
    this.oscillator.type = "square";
    this.oscillator.frequency.value = frequencyHz;
    this.oscillator.connect(this.gain).connect(audio.destination);
    this.oscillator.start(now);
  },
};

// The canvas holds the PC's picture pixel for pixel; on the page it fills the monitor's
// 4:3 tube as the window front end fills its window: the largest whole multiple of the
// picture's width by three quarters of it, in device pixels, or below one the largest
// 4:3 rectangle that fits. Nearest neighbour, so one-pixel lines stay whole pixels.
// On a touch screen the picture fills the screen's width instead: a phone holds one whole
// multiple at most, two thirds of its width, where the screen is needed most. A whole
// multiple still wins where it fills nine tenths of the room.
function layout() {
  const ratio = window.devicePixelRatio || 1;
  const touch = !touchKeys.hidden;
  const below = touch ? touchKeys.offsetHeight + 60 : 110;
  const availableWidth = Math.floor(document.getElementById("screen").clientWidth * ratio);
  const availableHeight = Math.floor(Math.max(200, window.innerHeight - below) * ratio);
  const unitWidth = canvas.width;
  const unitHeight = (canvas.width * 3) / 4;
  const fit = Math.min(availableWidth / unitWidth, availableHeight / unitHeight);
  const scale = Math.floor(fit);
  let width = scale * unitWidth;
  let height = scale * unitHeight;
  if (scale < 1 || (touch && scale < 0.9 * fit)) {
    width = Math.min(availableWidth, Math.floor((availableHeight * 4) / 3));
    height = Math.floor((width * 3) / 4);
  }
  canvas.style.width = `${width / ratio}px`;
  canvas.style.height = `${height / ratio}px`;
}
window.addEventListener("resize", layout);

// On a touch screen without a keyboard nothing could type F10: the strip of the keys the
// program needs is shown where the main pointer is a finger. A button hands the module
// the key a keyboard would, on the touch itself, and leaves the focus on the screen.
const coarsePointer = window.matchMedia ? window.matchMedia("(pointer: coarse)") : null;
function showTouchKeys() {
  touchKeys.hidden = !(coarsePointer && coarsePointer.matches);
  layout();
}
if (coarsePointer) coarsePointer.addEventListener("change", showTouchKeys);
touchKeys.addEventListener("pointerdown", (e) => {
  const button = e.target.closest("button[data-key]");
  if (!button) return;
  e.preventDefault();
  if (!current) return;
  performance.mark("filtresp-key");
  current.queueKey({key: button.dataset.key, code: button.dataset.code, shift: false, ctrl: false, alt: false});
});
// A touch lets the page sound only once it ends.
touchKeys.addEventListener("pointerup", (e) => speaker.unlock(e));
// The page neither scrolls nor zooms under a finger on the screen (page.css says
// touch-action: none); browsers without it get the touch itself refused.
canvas.addEventListener("touchmove", (e) => e.preventDefault(), {passive: false});
if (window.matchMedia) {
  // A window moved to a screen of another pixel density.
  const watch = () => {
    window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener("change", () => {
      layout();
      watch();
    }, {once: true});
  };
  watch();
}

// The modules only some visits need, each loaded at its first use and then kept: one
// instance serves every run of the page. A load that failed is tried again next time.
const partModules = new Map();
function partModule(script, factory) {
  if (!partModules.has(script)) {
    const loaded = new Promise((resolve, reject) => {
      const element = document.createElement("script");
      element.src = script;
      element.onload = resolve;
      element.onerror = () => reject(new Error(`${script} could not be loaded`));
      document.head.append(element);
    }).then(() => window[factory]());
    loaded.catch(() => partModules.delete(script));
    partModules.set(script, loaded);
  }
  return partModules.get(script);
}

// The analysis panel below the screen: the report of the filter the last F10 plotted,
// in a frame of its own (the same page a batch run writes), and the report to save.
const analysisSection = document.getElementById("analysis");
const analysisSave = document.getElementById("analysis-save");
const analysisProblem = document.getElementById("analysis-problem");

// The frame is made at the first analysis: in the page from the start, it would cost the
// page's load a document of its own.
let analysisFrame = null;

function showAnalysis(html) {
  if (!analysisFrame) {
    analysisFrame = document.createElement("iframe");
    analysisFrame.id = "analysis-frame";
    analysisFrame.title = "the analysis of the filter";
    analysisSection.append(analysisFrame);
  }
  if (analysisSave.href) URL.revokeObjectURL(analysisSave.href);
  analysisSave.href = URL.createObjectURL(new Blob([html], {type: "text/html"}));
  analysisFrame.onload = () => {
    // The frame's charts are drawn by its own script before its load ends.
    performance.mark("filtresp-analysis");
    analysisFrame.style.height = `${analysisFrame.contentDocument.documentElement.scrollHeight + 20}px`;
  };
  analysisFrame.srcdoc = html;
  analysisProblem.hidden = true;
  analysisSection.hidden = false;
}

// report.html of the filter, made by the analysis module from the coefficients as the
// program read them back, copied into its memory as doubles.
function reportOf(module, numerator, denominator) {
  let html = "";
  module.made = (text) => (html = text);
  const pointer = module._malloc((numerator.length + denominator.length) * 8);
  module.HEAPF64.set(numerator, pointer / 8);
  module.HEAPF64.set(denominator, pointer / 8 + numerator.length);
  try {
    module._filtresp_analysis_html(pointer, numerator.length, pointer + numerator.length * 8, denominator.length);
  } finally {
    module._free(pointer);
  }
  return html;
}

// Long enough for the browser to paint the plot (a frame is 17 ms at 60 Hz) before the
// analysis takes the thread; the module loads meanwhile. The panels keep the F10s' order.
const analysisAfterPaintMs = 40;
let analyses = Promise.resolve();
function analyse(numerator, denominator) {
  const painted = new Promise((resolve) => setTimeout(resolve, analysisAfterPaintMs));
  const module = partModule("filtresp-analysis.js", "createFiltrespAnalysis");
  analyses = analyses.then(() => Promise.all([module, painted]))
    .then(([loaded]) => showAnalysis(reportOf(loaded, numerator, denominator)))
    .catch((error) => {
      analysisProblem.textContent = `The analysis could not be made (${error && error.message ? error.message : error}).`;
      analysisProblem.hidden = false;
      analysisSection.hidden = false;
    });
}

let printoutCount = 0;

// The job offered as a file at once, as a printer would start at once; its item in the
// list of printouts.
function offerPrintout(bytes) {
  printoutCount += 1;
  const name = `filtresp-printout-${printoutCount}.pcl`;
  const url = URL.createObjectURL(new Blob([bytes], {type: "application/vnd.hp-pcl"}));
  const item = document.createElement("li");
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.textContent = `Save ${name}`;
  item.append(link, ` (${bytes.length} bytes of PCL for a LaserJet-class printer)`);
  jobList.append(item);
  printoutSection.hidden = false;
  const save = document.createElement("a");
  save.href = url;
  save.download = name;
  save.click();
  return item;
}

// The job's pages as a LaserJet prints them, made by the printout renderer's module,
// added to the job's item; the jobs keep their order.
let renderings = Promise.resolve();
function showPrintoutPages(item, job) {
  const problem = (text) => item.append(` The page could not be shown: ${text}.`);
  const module = partModule("filtresp-printout.js", "createFiltrespPrintout");
  renderings = renderings.then(() => module)
    .then((loaded) => {
      loaded.page = (dots, width, height, stride, dpi) => showPrintoutPage(item, dots, width, height, stride, dpi);
      loaded.problem = problem;
      const pointer = loaded._malloc(job.length);
      loaded.HEAPU8.set(job, pointer);
      try {
        loaded._filtresp_printout_render(pointer, job.length);
      } finally {
        loaded._free(pointer);
      }
    })
    .catch((error) => problem(error && error.message ? error.message : String(error)));
}

// A page the renderer drew, as a PNG in the page at its size on paper, with a button
// that prints it through the browser's own print dialog.
function showPrintoutPage(item, dots, width, height, stride, dpi) {
  const paper = document.createElement("canvas");
  paper.width = width;
  paper.height = height;
  const picture = new ImageData(width, height);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const toner = (dots[y * stride + (x >> 3)] >> (7 - (x & 7))) & 1;
      const at = (y * width + x) * 4;
      picture.data[at] = picture.data[at + 1] = picture.data[at + 2] = toner ? 0 : 255;
      picture.data[at + 3] = 255;
    }
  paper.getContext("2d").putImageData(picture, 0, 0);
  const figure = document.createElement("figure");
  const image = document.createElement("img");
  image.alt = "the printout as a LaserJet prints it";
  image.style.width = `${width / dpi}in`;
  image.dataset.dpi = String(dpi);
  const print = document.createElement("button");
  print.type = "button";
  print.textContent = "Print";
  print.addEventListener("click", () => {
    // Only this page is visible to the print dialog; print() returns once it closes.
    figure.classList.add("printing");
    window.addEventListener("afterprint", () => figure.classList.remove("printing"), {once: true});
    window.print();
    figure.classList.remove("printing");
  });
  figure.append(image, print);
  item.append(figure);
  paper.toBlob((png) => {
    image.src = URL.createObjectURL(png);
  }, "image/png");
}

// One run of the program on a fresh machine: the module instance is new, and so are its
// memory, its file system and the printer file in it.
class Run {
  constructor() {
    this.keys = [];
    this.wake = null;
    this.timer = 0;
  }

  draw(pixels, width, height, x, y, w, h) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      layout();
    }
    context.putImageData(new ImageData(pixels, width, height), 0, 0, x, y, w, h);
    performance.mark("filtresp-draw");
  }

  queueKey(event) {
    this.keys.push(event);
    if (this.wake) {
      clearTimeout(this.timer);
      const wake = this.wake;
      this.wake = null;
      wake();
    }
  }

  takeKey() {
    return this.keys.shift() || null;
  }

  waitForKey(timeoutMs, resolve) {
    if (this.keys.length > 0) {
      resolve();
      return;
    }
    this.wake = resolve;
    // -1: until a key; the program is asleep and costs nothing.
    if (timeoutMs < 0) return;
    this.timer = setTimeout(() => {
      this.wake = null;
      resolve();
    }, timeoutMs);
  }

  tone(frequencyHz) {
    speaker.tone(frequencyHz);
  }

  printout(bytes) {
    showPrintoutPages(offerPrintout(bytes), bytes);
  }

  analysis(numerator, denominator) {
    analyse(numerator, denominator);
  }

  // What typing the address's coefficient file into ten-character fields cost, a line
  // each, as the terminal says it.
  rounding(lines) {
    roundingLine.textContent = lines.trimEnd();
    roundingLine.hidden = false;
  }

  typeAheadRefused(error) {
    statusText.refuse(`The keys in the address were not typed: ${error}`);
  }

  // F10 on the form: its keys, for Run again and for the link to this filter, which
  // opens on the plot.
  formKept(keys) {
    formKeys = keys;
    filterLink.href = `${window.location.href.split("#")[0]}#keys=${encodeURIComponent(`${keys} F10`)}`;
    filterLink.hidden = false;
  }
}

// The keys typed on the form up to the last F10 of any run, as a key script; null before.
let formKeys = null;

let current = null;

canvas.addEventListener("keydown", (e) => {
  speaker.unlock(e);
  if (leftToBrowser(e)) return;
  e.preventDefault();
  if (e.isComposing || !current) return;
  performance.mark("filtresp-key");
  current.queueKey({key: e.key, code: e.code, shift: e.shiftKey, ctrl: e.ctrlKey, alt: e.altKey});
});
canvas.addEventListener("pointerdown", (e) => {
  speaker.unlock(e);
  canvas.focus();
});
canvas.addEventListener("focus", () => {
  if (current) statusText.hint("Type on the screen: it has the keyboard.");
});
canvas.addEventListener("blur", () => {
  if (current) statusText.hint("Click the screen to type on it.");
});

// The status line: why the address's keys were not typed, while that run lasts, then
// where the keyboard is. Focus moving about changes only the second.
const statusText = {
  refusal: "",
  where: "",
  show() {
    statusLine.textContent = [this.refusal, this.where].filter((text) => text).join(" ");
  },
  refuse(text) {
    this.refusal = text;
    this.show();
  },
  hint(text) {
    this.where = text;
    this.show();
  },
};

// A link types at most this much: a form takes a few hundred keys, and the module gets
// the text in its own memory, whatever the length below this.
const maxLinkCharacters = 65536;

// What the address asks for before the form: "#keys=..." carries type-ahead in
// key-script form, URL-encoded ("+" is the key +); "#coefficients=..." what a coefficient
// file holds, URL-encoded, typed into the form and then F10, so another tool can link
// straight to the plot. Every part of the address the page reads is read here: {keys,
// coefficients, refusal}, the refusal a sentence when nothing is typed.
function linkTypeAhead() {
  const hash = window.location.hash;
  const coefficients = hash.startsWith("#coefficients=");
  if (!hash.startsWith("#keys=") && !coefficients) return {keys: "", coefficients: "", refusal: ""};
  const refused = (why) => ({keys: "", coefficients: "", refusal: `The keys in the address were not typed: ${why}.`});
  const encoded = hash.slice(coefficients ? "#coefficients=".length : "#keys=".length);
  if (encoded.length > maxLinkCharacters)
    return refused(`${encoded.length} characters, more than the ${maxLinkCharacters} a link may carry`);
  let keys;
  try {
    keys = decodeURIComponent(encoded);
  } catch (error) {
    return refused("they are not URL-encoded text");
  }
  // A C string would end there, and every key after it would be lost without a word.
  if (keys.includes("\0")) return refused("%00 is no key (the key script writes byte 0 as #0)");
  if (coefficients) return {keys: "F10", coefficients: keys, refusal: ""};
  return {keys, coefficients: "", refusal: ""};
}

async function run({keys, coefficients = "", refusal}) {
  endedLine.hidden = true;
  roundingLine.hidden = true;
  roundingLine.textContent = "";
  statusText.refuse(refusal);
  const hooks = new Run();
  current = hooks;
  const code = await window.filtrespCode;
  const module = await new Promise((resolve, reject) => {
    const instantiateWasm = (imports, receive) => {
      WebAssembly.instantiate(code, imports).then((instance) => receive(instance, code), reject);
      return {};
    };
    createFiltresp({page: hooks, instantiateWasm}).then(resolve, reject);
  });
  if (document.activeElement === canvas) statusText.hint("Type on the screen: it has the keyboard.");
  canvas.focus();
  // In the module's heap with its length, not on its stack as ccall puts a string (the
  // stack is a few MB); the heap goes with the module at the run's end.
  const inHeap = (text) => {
    const bytes = new TextEncoder().encode(text);
    const pointer = module._malloc(bytes.length + 1);
    module.HEAPU8.set(bytes, pointer);
    module.HEAPU8[pointer + bytes.length] = 0;
    return [pointer, bytes.length];
  };
  let ended;
  try {
    ended = await module.ccall("filtresp_web_main", "number", ["number", "number", "number", "number"],
      [...inHeap(keys), ...inHeap(coefficients)], {async: true});
  } catch (error) {
    if (!error || error.name !== "ExitStatus") {
      const stopped = new Error(error && error.message ? error.message : String(error));
      stopped.afterStart = true;
      throw stopped;
    }
    ended = error.status;
  }
  speaker.tone(0);
  current = null;
  statusText.hint("");
  endedText.textContent = `The program ended with status ${ended}.`;
  endedLine.hidden = false;
  againButton.hidden = formKeys === null;
  (formKeys === null ? freshButton : againButton).focus();
}

// Opened as a file, or with the module missing, the page says so instead of waiting.
function runOrSay(typeAhead) {
  run(typeAhead).catch((error) => {
    current = null;
    const what = error && error.message ? error.message : String(error);
    statusText.refuse("");
    statusText.hint(error && error.afterStart ? `The PC stopped with an error (${what}).`
      : `The PC could not start (${what}). ` +
        "Open the page from a web server (make serve prints its address), not as a file.");
  });
}

// Run again: the form as it was at the last F10, typed again; a fresh form beside it.
againButton.addEventListener("click", () => runOrSay({keys: formKeys || "", refusal: ""}));
freshButton.addEventListener("click", () => runOrSay({keys: "", refusal: ""}));
// The module is instantiated while the page lays itself out.
runOrSay(linkTypeAhead());
showTouchKeys();
canvas.focus();

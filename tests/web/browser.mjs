// Debian's chromium, headless, driven through its DevTools protocol over a pipe (fds 3
// and 4, one JSON message per NUL): no WebSocket, no package, nothing downloaded. Also
// the page server, started on a free loopback port.
import {spawn} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {fileURLToPath} from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, "../..");

function findChromium() {
  if (process.env.FILTRESP_CHROMIUM) return process.env.FILTRESP_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  return "/usr/bin/chromium";
}

export async function startServer(folder) {
  const child = spawn(process.execPath, [path.join(sourceDir, "frontends/web/serve.mjs"), folder, "0"], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const url = await new Promise((resolve, reject) => {
    let text = "";
    child.stdout.on("data", (chunk) => {
      text += chunk;
      const line = text.match(/^(http:\S+)\n/m);
      if (line) resolve(line[1]);
    });
    child.on("exit", (code) => reject(new Error(`page server ended with ${code}`)));
  });
  // Whatever way this process ends, the server goes with it.
  const stop = () => child.kill();
  process.on("exit", stop);
  return {url, stop, pid: child.pid};
}

class Session {
  constructor(browser, id) {
    this.browser = browser;
    this.id = id;
  }
  send(method, params = {}) {
    return this.browser.send(method, params, this.id);
  }
  on(method, handler) {
    this.browser.listeners.push({method, session: this.id, handler});
  }
  // Evaluates an expression in the page (awaiting a promise) and returns its value.
  async evaluate(expression) {
    const reply = await this.send("Runtime.evaluate", {expression, awaitPromise: true, returnByValue: true});
    if (reply.exceptionDetails) {
      throw new Error(`in the page: ${reply.exceptionDetails.exception?.description || reply.exceptionDetails.text}`);
    }
    return reply.result.value;
  }
  // Polls a condition in the page until it holds; generous for a loaded machine.
  async waitFor(expression, what, timeoutMs = 30000) {
    const start = Date.now();
    for (;;) {
      let value = null;
      try {
        value = await this.evaluate(expression);
      } catch (error) {
        // A navigation replaced the document while the look was on its way: look again.
        if (!/context/i.test(error.message)) throw error;
      }
      if (value) return value;
      if (Date.now() - start > timeoutMs) throw new Error(`timed out waiting for ${what}`);
      await new Promise((resolve) => setTimeout(resolve, 25));
    }
  }
}

export class Browser {
  static async launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "filtresp-chromium-"));
    const args = [
      "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--disable-quic", "--mute-audio", "--disable-breakpad",
      `--user-data-dir=${profile}`, "--remote-debugging-pipe", "--window-size=1200,1000", "about:blank",
    ];
    // Chromium's sandbox cannot start as root; a normal user keeps it.
    if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
    const child = spawn(findChromium(), args, {stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"]});
    const browser = new Browser(child, profile);
    process.on("exit", () => child.kill("SIGKILL"));
    await browser.send("Target.setDiscoverTargets", {discover: false});
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = "";
    child.stderr.on("data", (chunk) => (this.stderr += chunk));
    let buffer = Buffer.alloc(0);
    child.stdio[4].on("data", (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      for (let end = buffer.indexOf(0); end >= 0; end = buffer.indexOf(0)) {
        this.dispatch(JSON.parse(buffer.subarray(0, end).toString("utf8")));
        buffer = buffer.subarray(end + 1);
      }
    });
    child.on("exit", () => {
      for (const {reject} of this.pending.values()) reject(new Error(`chromium ended\n${this.stderr}`));
      this.pending.clear();
    });
  }

  // Events of the browser itself (downloads), not of a page.
  on(method, handler) {
    this.listeners.push({method, session: undefined, handler});
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiter = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (!waiter) return;
      if (message.error) waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
      else waiter.resolve(message.result);
      return;
    }
    for (const listener of this.listeners)
      if (listener.method === message.method && listener.session === message.sessionId) listener.handler(message.params);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, {resolve, reject, method});
      this.child.stdio[3].write(JSON.stringify(message) + "\0");
    });
  }

  // A new tab, attached, with its console and exceptions collected into page.problems;
  // in a browser context of its own (an empty cache, as at a first visit) if given one
  // from Target.createBrowserContext.
  async newPage(browserContextId = undefined) {
    const {targetId} = await this.send("Target.createTarget", {url: "about:blank", browserContextId});
    const {sessionId} = await this.send("Target.attachToTarget", {targetId, flatten: true});
    const page = new Session(this, sessionId);
    page.targetId = targetId;
    page.problems = [];
    page.on("Runtime.consoleAPICalled", (p) => {
      if (p.type === "error" || p.type === "warning" || p.type === "assert")
        page.problems.push(`console.${p.type}: ${p.args.map((a) => a.value ?? a.description).join(" ")}`);
    });
    page.on("Runtime.exceptionThrown", (p) =>
      page.problems.push(`exception: ${p.exceptionDetails.exception?.description || p.exceptionDetails.text}`));
    page.on("Log.entryAdded", (p) => {
      if (p.entry.level === "error" || p.entry.level === "warning") page.problems.push(`log: ${p.entry.text} ${p.entry.url || ""}`);
    });
    await page.send("Runtime.enable");
    await page.send("Log.enable");
    await page.send("Page.enable");
    return page;
  }

  async close() {
    const exited = new Promise((resolve) => {
      if (this.child.exitCode !== null || this.child.signalCode !== null) resolve();
      else this.child.once("exit", resolve);
    });
    this.send("Browser.close").catch(() => {});
    const late = setTimeout(() => this.child.kill("SIGKILL"), 10000);
    await exited;
    clearTimeout(late);
    fs.rmSync(this.profile, {recursive: true, force: true, maxRetries: 5});
  }
}

// Key presses as a keyboard makes them, through the browser's input pipeline.
const namedKeys = {
  Enter: {key: "Enter", code: "Enter", keyCode: 13, text: "\r"},
  Tab: {key: "Tab", code: "Tab", keyCode: 9},
  Bksp: {key: "Backspace", code: "Backspace", keyCode: 8},
  Esc: {key: "Escape", code: "Escape", keyCode: 27},
  Up: {key: "ArrowUp", code: "ArrowUp", keyCode: 38},
  Down: {key: "ArrowDown", code: "ArrowDown", keyCode: 40},
  Left: {key: "ArrowLeft", code: "ArrowLeft", keyCode: 37},
  Right: {key: "ArrowRight", code: "ArrowRight", keyCode: 39},
  Home: {key: "Home", code: "Home", keyCode: 36},
  End: {key: "End", code: "End", keyCode: 35},
  PgUp: {key: "PageUp", code: "PageUp", keyCode: 33},
  PgDn: {key: "PageDown", code: "PageDown", keyCode: 34},
  Ins: {key: "Insert", code: "Insert", keyCode: 45},
  Del: {key: "Delete", code: "Delete", keyCode: 46},
  Space: {key: " ", code: "Space", keyCode: 32, text: " "},
};
for (let n = 1; n <= 12; ++n) namedKeys[`F${n}`] = {key: `F${n}`, code: `F${n}`, keyCode: 111 + n};

function characterKey(c) {
  let code = "";
  if (/[a-z]/i.test(c)) code = `Key${c.toUpperCase()}`;
  else if (/[0-9]/.test(c)) code = `Digit${c}`;
  else code = {".": "Period", "-": "Minus", "+": "Equal", " ": "Space"}[c] || "";
  return {key: c, code, keyCode: c.toUpperCase().charCodeAt(0), text: c};
}

// Types a key script's named keys and characters (the subset the tests use).
export async function typeKeys(page, script) {
  for (const token of script.split(/\s+/).filter(Boolean)) {
    const keys = namedKeys[token] ? [namedKeys[token]] : [...token].map(characterKey);
    for (const k of keys) await pressKey(page, k);
  }
}

export async function pressKey(page, k, modifiers = 0) {
  const common = {key: k.key, code: k.code, windowsVirtualKeyCode: k.keyCode, nativeVirtualKeyCode: k.keyCode, modifiers};
  await page.send("Input.dispatchKeyEvent", {type: k.text ? "keyDown" : "rawKeyDown", ...common,
    ...(k.text ? {text: k.text, unmodifiedText: k.text} : {})});
  await page.send("Input.dispatchKeyEvent", {type: "keyUp", ...common});
}

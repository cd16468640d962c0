#!/usr/bin/env node
// Plays the browser build in headless Chromium as a phone would: serves the page on 127.0.0.1,
// drives Chromium through its DevTools protocol with a phone's landscape viewport and real touch
// events, and checks the whole way through: the privacy notice, the menu, a vehicle and a level
// chosen by taps, driving with the on-screen pedal, level 1 finished by the autopilot, the
// results, and a reload that keeps the balance. Screenshots are checked not to be blank and the
// page's console must stay free of errors. Prints and writes (to --out) a JSON report with the
// measurements; exits 0 only when every check passed.
//
//   node web/test/browser_test.js --site build/web/site --out build/web/test
//
// Needs Node's WebSocket library (Debian's node-ws: NODE_PATH=/usr/share/nodejs) and Chromium.
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const WebSocket = require("ws");

function parseArgs(argv) {
  const o = { site: "build/web/site", out: "build/web/test", chromium: "chromium", seed: "1", timeout: 900 };
  for (let i = 2; i < argv.length; i++) {
    const m = /^--([a-z-]+)(?:=(.*))?$/.exec(argv[i]);
    if (!m) throw new Error("unknown argument " + argv[i]);
    const value = m[2] !== undefined ? m[2] : argv[++i];
    if (!(m[1] in o)) throw new Error("unknown option --" + m[1]);
    o[m[1]] = value;
  }
  o.timeout = Number(o.timeout);
  return o;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- the page's server: the site folder only, on loopback -------------------------------------
const kTypes = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
                 ".data": "application/octet-stream", ".json": "application/json", ".png": "image/png" };

function serve(root) {
  const base = fs.realpathSync(root);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    let file;
    try {
      file = fs.realpathSync(path.join(base, decodeURIComponent(url.pathname === "/" ? "/index.html" : url.pathname)));
    } catch (e) {
      file = null;
    }
    if (req.method !== "GET" || !file || !file.startsWith(base + path.sep) || !fs.statSync(file).isFile()) {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not found");
      return;
    }
    res.writeHead(200, { "Content-Type": kTypes[path.extname(file)] || "application/octet-stream",
                         "Cache-Control": "no-store" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// --- Chromium and its DevTools protocol --------------------------------------------------------
function launchChromium(binary, profile) {
  const args = [
    "--headless=new", "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
    "--user-data-dir=" + profile, "--no-first-run", "--no-default-browser-check",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-features=Translate,MediaRouter", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--ignore-gpu-blocklist", "--window-size=844,390", "about:blank",
  ];
  if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
  const child = childProcess.spawn(binary, args, { stdio: ["ignore", "ignore", "pipe"] });
  return new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error("Chromium did not start:\n" + text.slice(-2000))), 60000);
    child.stderr.on("data", (chunk) => {
      text += chunk;
      const m = /DevTools listening on (ws:\/\/\S+)/.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve({ child, url: m[1] });
      }
    });
    child.on("exit", (code) => reject(new Error("Chromium exited (" + code + "):\n" + text.slice(-2000))));
  });
}

class Cdp {
  constructor(ws) {
    this.ws = ws;
    this.next = 1;
    this.pending = new Map();
    this.listeners = [];
    ws.on("message", (data) => {
      const msg = JSON.parse(data);
      if (msg.id !== undefined) {
        const p = this.pending.get(msg.id);
        if (!p) return;
        this.pending.delete(msg.id);
        if (msg.error) p.reject(new Error(p.method + ": " + msg.error.message));
        else p.resolve(msg.result);
      } else {
        for (const l of this.listeners) l(msg);
      }
    });
    ws.on("close", () => {
      for (const p of this.pending.values()) p.reject(new Error("DevTools connection closed during " + p.method));
      this.pending.clear();
    });
  }
  static connect(url) {
    return new Promise((resolve, reject) => {
      const ws = new WebSocket(url, { perMessageDeflate: false, maxPayload: 256 * 1024 * 1024 });
      ws.on("open", () => resolve(new Cdp(ws)));
      ws.on("error", reject);
    });
  }
  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    this.ws.send(JSON.stringify({ id, method, params, sessionId }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }
  on(listener) { this.listeners.push(listener); }
}

// Errors the game logs on the desktop as well, for the same path through it: the ad kit's scene
// set-up checks and the offline services (nothing serves the promotion, time or analytics
// addresses during the test). Anything else in the log at [error] fails the run.
const kKnownGameErrors = [
  /The video cross-promotion object is missing/,
  /The full-screen cross-promotion object is missing/,
  /Notification texts come from NotificationStrings/,
  /WWW error: /,
  /Error Loading World Clock/,
];

// The browser's own report of those offline services: the time service and the promotion
// server the configuration points at (127.0.0.1:8780 and :8781) are not started for the test.
const kOfflineServices = /^Failed to load resource: net::ERR_CONNECTION_REFUSED$/;
const kOfflineAddress = /^http:\/\/127\.0\.0\.1:878[01]\//;

// --- the game's page, as the driver sees it ----------------------------------------------------
class GamePage {
  constructor(cdp, sessionId) {
    this.cdp = cdp;
    this.sessionId = sessionId;
    this.errors = [];
    this.console = [];
    cdp.on((msg) => {
      if (msg.sessionId !== sessionId) return;
      if (msg.method === "Runtime.consoleAPICalled") {
        const text = msg.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || "")).join(" ");
        this.console.push(text);
        const known = /^\[[0-9:.]+\] \[error\] /.test(text) && kKnownGameErrors.some((re) => re.test(text));
        if ((msg.params.type === "error" || msg.params.type === "assert") && !known) this.errors.push("console: " + text);
      } else if (msg.method === "Runtime.exceptionThrown") {
        const d = msg.params.exceptionDetails;
        this.errors.push("exception: " + ((d.exception && d.exception.description) || d.text));
      } else if (msg.method === "Log.entryAdded" && msg.params.entry.level === "error" &&
                 !(kOfflineServices.test(msg.params.entry.text) && kOfflineAddress.test(msg.params.entry.url || ""))) {
        this.errors.push("log: " + msg.params.entry.text + (msg.params.entry.url ? " (" + msg.params.entry.url + ")" : ""));
      }
    });
  }
  send(method, params) { return this.cdp.send(method, params, this.sessionId); }

  async evaluate(expression) {
    const r = await this.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) {
      const d = r.exceptionDetails;
      throw new Error("page: " + ((d.exception && d.exception.description) || d.text));
    }
    return r.result.value;
  }
  // The game's exported functions return JSON text.
  async call(name, arg) {
    const args = arg === undefined ? "[], []" : "['string'], [" + JSON.stringify(arg) + "]";
    return JSON.parse(await this.evaluate("Module.ccall('" + name + "', 'string', " + args + ")"));
  }
  async state() {
    return this.evaluate("(typeof Module !== 'undefined' && Module.calledRun && Module._md_web_state) ? " +
                         "JSON.parse(Module.ccall('md_web_state', 'string', [], [])) : null");
  }
  // A scenario script of the desktop runner's steps, played between two browser frames.
  async run(steps) { return this.call("md_web_run_script", JSON.stringify({ steps })); }
  async locate(objectPath) { return this.call("md_web_locate", objectPath); }

  async waitFor(what, test, timeoutMs) {
    const end = Date.now() + timeoutMs;
    let last;
    for (;;) {
      last = await test();
      if (last) return last;
      if (Date.now() > end) throw new Error("timed out waiting for " + what);
      await sleep(100);
    }
  }
  async waitFrames(n, timeoutMs = 30000) {
    const start = (await this.state()).frames;
    await this.waitFor(n + " frames", async () => (await this.state()).frames >= start + n, timeoutMs);
  }

  touch(type, points) {
    return this.send("Input.dispatchTouchEvent", { type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: i })) });
  }
  // A finger on the middle of an object, held for `holdMs` of real time (the game sees frames
  // pass under it), then lifted.
  async tap(objectPath, holdMs = 120) {
    const r = await this.waitFor(objectPath + " shown", async () => {
      const at = await this.locate(objectPath);
      return at.found && at.shown ? at : null;
    }, 20000);
    const p = { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    await this.touch("touchStart", [p]);
    await this.waitFrames(2);
    if (holdMs > 0) await sleep(holdMs);
    await this.touch("touchEnd", []);
    await this.waitFrames(2);
    return p;
  }

  async screenshot(file) {
    const shot = await this.send("Page.captureScreenshot", { format: "png" });
    fs.writeFileSync(file, Buffer.from(shot.data, "base64"));
    // Decoded by the page itself: distinct colours and spread of brightness over a grid.
    return this.evaluate(`(async () => {
      const img = new Image();
      img.src = "data:image/png;base64,${shot.data}";
      await img.decode();
      const c = document.createElement("canvas");
      c.width = img.width; c.height = img.height;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      const d = g.getImageData(0, 0, c.width, c.height).data;
      const colours = new Set();
      let sum = 0, sum2 = 0, n = 0;
      for (let i = 0; i < d.length; i += 4 * 13) {
        const v = d[i] + d[i + 1] + d[i + 2];
        sum += v; sum2 += v * v; n++;
        colours.add(((d[i] >> 3) << 10) | ((d[i + 1] >> 3) << 5) | (d[i + 2] >> 3));
      }
      const mean = sum / n;
      return { width: c.width, height: c.height, colours: colours.size, spread: Math.sqrt(Math.max(0, sum2 / n - mean * mean)) };
    })()`);
  }
}

async function main() {
  const o = parseArgs(process.argv);
  fs.mkdirSync(o.out, { recursive: true });
  const report = { passed: false, checks: [], measured: {}, screenshots: {} };
  const check = (name, ok, detail) => {
    report.checks.push({ name, ok: !!ok, detail });
    console.log((ok ? "ok   " : "FAIL ") + name + (detail !== undefined ? ": " + JSON.stringify(detail) : ""));
    return !!ok;
  };

  // Page size as a phone downloads it (gzip, as any web server would send it).
  let raw = 0, packed = 0;
  for (const f of fs.readdirSync(o.site)) {
    const bytes = fs.readFileSync(path.join(o.site, f));
    raw += bytes.length;
    packed += zlib.gzipSync(bytes, { level: 6 }).length;
  }
  report.measured.page_bytes = raw;
  report.measured.page_gzip_bytes = packed;

  const server = await serve(o.site);
  const base = "http://127.0.0.1:" + server.address().port + "/";
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "md-browser-"));
  let chromium;
  let pageForShots = null;
  for (const signal of ["SIGINT", "SIGTERM"]) {
    process.on(signal, () => {
      if (chromium) chromium.child.kill("SIGKILL");
      process.exit(130);
    });
  }
  const deadline = setTimeout(() => {
    console.error("browser test: over " + o.timeout + " s, giving up");
    if (chromium) chromium.child.kill("SIGKILL");
    process.exit(3);
  }, o.timeout * 1000);
  try {
    chromium = await launchChromium(o.chromium, profile);
    const cdp = await Cdp.connect(chromium.url);
    const { targetId } = await cdp.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await cdp.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new GamePage(cdp, sessionId);
    report.console = page.console;  // the page's own log, kept whatever happens
    pageForShots = page;
    await page.send("Runtime.enable");
    await page.send("Log.enable");
    await page.send("Page.enable");
    await page.send("Performance.enable");
    // A phone held sideways: 844 x 390 CSS pixels, touch only. One device pixel per CSS pixel:
    // the software rasterizer of a CI machine draws a phone's two or three too slowly.
    await page.send("Emulation.setDeviceMetricsOverride", {
      width: 844, height: 390, deviceScaleFactor: 1, mobile: true,
      screenOrientation: { type: "landscapePrimary", angle: 90 } });
    await page.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });

    const address = base + "index.html?store=browsertest&seed=" + encodeURIComponent(o.seed);
    const loadStart = Date.now();
    await page.send("Page.navigate", { url: address });
    const first = await page.waitFor("the first frame", async () => {
      const s = await page.state();
      return s && s.frames > 0 ? s : null;
    }, 120000);
    report.measured.first_frame_s = first.first_frame_ms / 1000;
    report.measured.first_frame_wall_s = (Date.now() - loadStart) / 1000;
    check("the page starts and draws", true, { drawable: first.drawable, first_frame_s: report.measured.first_frame_s });

    const look = async (name) => {
      const file = path.join(o.out, name + ".png");
      const stats = await page.screenshot(file);
      report.screenshots[name] = { file, ...stats };
      check("screenshot " + name + " is not blank", stats.colours >= 24 && stats.spread >= 10, stats);
    };

    // The privacy notice comes first on a fresh store; it takes a real tap.
    await page.waitFrames(10);
    await look("privacy");
    await page.tap("PrivacyCanvas/Panel/Accept");
    // No ad fills this run: the desktop scenarios cover the ad overlays; here they would only
    // stand between the taps and the screens they lead to.
    let r = await page.run([{ ad_fill: 0 }, { until: { scene: "Menu" }, timeout: 10 }, { frames: 10 },
                            { expect: { pref: "PrivacyPanel", equals: 1 } }]);
    check("the privacy notice takes a tap", r.passed, r.passed ? undefined : r.steps);
    const coinsAtStart = r.prefs.TotalEarning ? r.prefs.TotalEarning.value : 0;
    await page.waitFrames(10);
    await look("menu");

    // Menu -> vehicle -> level -> mission, every step a tap.
    const through = async (button, scene) => {
      await page.tap(button);
      const loading = await page.run([{ until: { text: "CONTINUE" }, timeout: 10 }]);
      if (!loading.passed) return loading;
      await page.tap("Loading/LoadButton");
      return page.run([{ until: { scene }, timeout: 10 }, { frames: 5 }]);
    };
    r = await through("Canvas/Play", "Vehicle Selection");
    check("PLAY leads to the vehicles", r.passed, r.passed ? undefined : r.steps);
    await look("vehicles");
    r = await through("Canvas/Actions/Play", "Level Selection");
    check("a vehicle leads to the levels", r.passed, r.passed ? undefined : r.steps);
    r = await through("Canvas/Play", "Game Play");
    check("a level starts the mission", r.passed, r.passed ? undefined : r.steps);
    r = await page.run([{ until: { field: "levelscript.stationend", equals: true }, timeout: 40 }]);
    check("the mission hands over the vehicle", r.passed, r.passed ? undefined : r.steps);

    // Drive by touch: hold the gas pedal for three seconds of real frames.
    const before = (await page.state()).player;
    const gas = (await page.locate("Canvas/Controls/RightHand/Gas")).shown ? "Canvas/Controls/RightHand/Gas"
                                                                           : "Canvas/Controls/LeftHand/Gas";
    const at = await page.locate(gas);
    const finger = { x: at.x + at.width / 2, y: at.y + at.height / 2 };
    await page.touch("touchStart", [finger]);
    await page.state();  // resets the frame-time mean
    const driveStart = Date.now();
    const framesBefore = (await page.state()).frames;
    await sleep(1000);
    await look("driving");
    await sleep(1000);
    const during = await page.state();
    await page.touch("touchEnd", []);
    report.measured.drive_fps = (during.frames - framesBefore) / ((Date.now() - driveStart) / 1000);
    report.measured.drive_frame_ms = during.frame_ms;
    const moved = before && during.player ? Math.hypot(during.player[0] - before[0], during.player[2] - before[2]) : 0;
    check("holding the gas pedal drives the vehicle", moved > 2, { metres: Number(moved.toFixed(2)), from: before, to: during.player });

    // Level 1 to the end on the autopilot: the scenario runner's own steps at their fixed frame
    // step (as the desktop's driving_autopilot_level1 scenario plays it), every frame drawn.
    await page.state();
    const autoStart = Date.now();
    const autoFrames = (await page.state()).frames;
    // From a fresh start of the level (the pause menu's RESTART), so the drive above leaves no mark.
    r = await page.run([{ press: "UIManager.PauseBtnFun" }, { press: "UIManager.Restart" },
                        { until: { text: "CONTINUE" }, timeout: 10 }, { press: "LoadingManager.SwitchScene" },
                        { until: { scene: "Game Play" }, timeout: 10 },
                        { until: { field: "levelscript.stationend", equals: true }, timeout: 40 },
                        { autopilot: true }, { until: { scene: "Game Over" }, timeout: 240 }, { autopilot: false },
                        { expect: { pref: "GameOver", equals: "LevelCompleted" } }, { frames: 30 }]);
    const autoState = await page.state();
    const autoWall = (Date.now() - autoStart) / 1000;
    report.measured.autopilot_wall_s = autoWall;
    report.measured.mission_frames = autoState.frames - autoFrames;
    report.measured.mission_frame_ms = autoState.frame_ms;
    check("the autopilot finishes level 1", r.passed, r.passed ? { seconds: autoWall } : r.steps);
    const coins = r.prefs.TotalEarning ? r.prefs.TotalEarning.value : 0;
    check("the level pays", coins > coinsAtStart, { before: coinsAtStart, after: coins });
    await page.waitFrames(30);
    await look("results");

    const metrics = Object.fromEntries((await page.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
    report.measured.js_heap_mb = metrics.JSHeapUsedSize / 1048576;
    report.measured.wasm_memory_mb = (await page.evaluate("Module.HEAPU8.length")) / 1048576;

    // A reload finds the balance where the level left it, read back from the browser's storage.
    await page.evaluate("window.mdBeforeReload = true");
    await page.send("Page.reload", {});
    await page.waitFor("the reloaded page's first frame", async () => {
      if (await page.evaluate("window.mdBeforeReload === true")) return null;
      const s = await page.state();
      return s && s.frames > 2 ? s : null;
    }, 120000);
    r = await page.run([{ frames: 5 }, { expect: { pref: "TotalEarning", equals: coins } },
                        { expect: { pref: "PrivacyPanel", equals: 1 } }]);
    check("a reload keeps the balance", r.passed, r.passed ? { coins } : r.steps);
    const stored = await page.evaluate("localStorage.getItem('/data/browsertest/prefs')");
    check("the store is one entry in localStorage", stored && JSON.parse(stored).prefs.TotalEarning === "i:" + coins,
          stored ? stored.length + " characters" : "missing");

    check("the console has no errors", page.errors.length === 0, page.errors.slice(0, 10));
    report.passed = report.checks.every((c) => c.ok);
  } catch (e) {
    check("the run completes", false, String(e && e.stack ? e.stack : e));
    if (pageForShots) await pageForShots.screenshot(path.join(o.out, "failure.png")).catch(() => {});
  } finally {
    clearTimeout(deadline);
    if (chromium) chromium.child.kill("SIGTERM");
    server.close();
    if (report.console) report.console = report.console.slice(-300);
    fs.writeFileSync(path.join(o.out, "report.json"), JSON.stringify(report, null, 2));
    console.log("measured: " + JSON.stringify(report.measured));
    setTimeout(() => fs.rmSync(profile, { recursive: true, force: true }), 500).unref();
  }
  process.exitCode = report.passed ? 0 : 1;
}

main();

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
//        [--native build/debug/app/missiondrive]   also draw the mission frame natively and compare
//        [--promo-server build/debug/tools/md_promo_server]   also play a promotion video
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
  const o = { site: "build/web/site", out: "build/web/test", chromium: "chromium", seed: "1", timeout: 900,
              native: "", "promo-server": "" };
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

// `promoPort`: the promotion server's requests (/promo/...) are passed on to 127.0.0.1:promoPort,
// so the page reads its catalogue from its own origin; the server's own address in its
// descriptors becomes the page's.
function serve(root, promoPort = 0) {
  const base = fs.realpathSync(root);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    if (promoPort && url.pathname.startsWith("/promo/")) {
      const up = http.request({ host: "127.0.0.1", port: promoPort, path: url.pathname, method: req.method }, (answer) => {
        if (!url.pathname.endsWith(".json")) {
          res.writeHead(answer.statusCode, answer.headers);
          answer.pipe(res);
          return;
        }
        const parts = [];
        answer.on("data", (c) => parts.push(c));
        answer.on("end", () => {
          const own = "http://127.0.0.1:" + server.address().port;
          const body = Buffer.from(Buffer.concat(parts).toString("utf8").split("http://127.0.0.1:" + promoPort).join(own));
          res.writeHead(answer.statusCode, { "Content-Type": "application/json", "Content-Length": body.length });
          res.end(body);
        });
      });
      up.on("error", () => { res.writeHead(502); res.end(); });
      req.pipe(up);
      return;
    }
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
    // Each error printed as it comes, so the log shows where in the run it happened.
    const error = (text) => {
      console.log("page error: " + text);
      this.errors.push(text);
    };
    cdp.on((msg) => {
      if (msg.sessionId !== sessionId) return;
      if (msg.method === "Runtime.consoleAPICalled") {
        const text = msg.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || "")).join(" ");
        this.console.push(text);
        const known = /^\[[0-9:.]+\] \[error\] /.test(text) && kKnownGameErrors.some((re) => re.test(text));
        if ((msg.params.type === "error" || msg.params.type === "assert") && !known) error("console: " + text);
      } else if (msg.method === "Runtime.exceptionThrown") {
        const d = msg.params.exceptionDetails;
        error("exception: " + ((d.exception && d.exception.description) || d.text));
      } else if (msg.method === "Log.entryAdded" && msg.params.entry.level === "error" &&
                 !(kOfflineServices.test(msg.params.entry.text) && kOfflineAddress.test(msg.params.entry.url || ""))) {
        error("log: " + msg.params.entry.text + (msg.params.entry.url ? " (" + msg.params.entry.url + ")" : ""));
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

// --- the mission frame, drawn natively and in the page ------------------------------------------
// The same moment of level 1 (same saved state, traffic seed and fixed frame step) pictured by the
// desktop build (headless, offscreen GL) and by the page (WebGL 2), then compared block by block:
// the mean colour of every 16 x 16 pixel block may differ by a little (rasterizers round and
// filter differently, and a few frames of floating-point drift move the traffic by a pixel or two)
// but not by what a missing object or a wrong colour costs.
const kCompareW = 844, kCompareH = 390, kBlock = 16;
const kBlockTolerance = 40;      // mean difference (0..255, the worst channel) a block may have
const kMaxBadBlocks = 4;         // blocks beyond it that still pass (of 53 x 25)

function compareScript(shot) {
  const loading = (tap, scene) => [{ tap }, { until: { text: "CONTINUE" }, timeout: 10 },
                                   { tap: "Loading/LoadButton" }, { until: { scene }, timeout: 10 }, { frames: 5 }];
  return [{ ad_fill: 0 }, { until: { scene: "Menu" }, timeout: 20 }, { set_pref: { int: { CurrentLevel: 1 } } },
          { frames: 2 },
          ...loading("Canvas/Play", "Vehicle Selection"), ...loading("Canvas/Actions/Play", "Level Selection"),
          ...loading("Canvas/Play", "Game Play"),
          { until: { field: "levelscript.stationend", equals: true }, timeout: 40 }, { frames: 30 },
          { screenshot: shot, width: kCompareW, height: kCompareH }];
}

// The runner's report of preferences ({key: {type, value}}) as --seed-prefs takes them.
function seedPrefs(prefs) {
  const out = { int: {}, float: {}, string: {} };
  for (const [key, p] of Object.entries(prefs || {})) if (out[p.type]) out[p.type][key] = p.value;
  return out;
}

function runNative(binary, args, timeoutMs) {
  return new Promise((resolve) => {
    const child = childProcess.spawn(binary, args, { stdio: ["ignore", "pipe", "pipe"] });
    let text = "";
    child.stdout.on("data", (c) => { text += c; });
    child.stderr.on("data", (c) => { text += c; });
    const timer = setTimeout(() => child.kill("SIGKILL"), timeoutMs);
    child.on("error", (e) => { clearTimeout(timer); resolve({ code: -1, text: String(e) }); });
    child.on("exit", (code) => { clearTimeout(timer); resolve({ code, text }); });
  });
}

// Compares two PNGs (base64) in the page's own decoder: per block the mean colour, and the
// blocks whose worst channel differs by more than the tolerance. `swap` swaps red and blue of
// the second picture first (a wrong colour, for the comparison's own check). Returns the
// difference picture (each block's difference as grey, red beyond the tolerance) as a PNG.
function comparePictures(page, a, b, swap = false) {
  return page.evaluate(`(async () => {
    const load = async (b64) => {
      const img = new Image();
      img.src = "data:image/png;base64," + b64;
      await img.decode();
      const c = document.createElement("canvas");
      c.width = img.width; c.height = img.height;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      return { w: img.width, h: img.height, d: g.getImageData(0, 0, img.width, img.height).data };
    };
    const A = await load(${JSON.stringify(a)}), B = await load(${JSON.stringify(b)});
    if (A.w !== B.w || A.h !== B.h) return { error: "sizes differ: " + A.w + "x" + A.h + " and " + B.w + "x" + B.h };
    const S = ${kBlock}, bw = Math.ceil(A.w / S), bh = Math.ceil(A.h / S);
    const diff = document.createElement("canvas");
    diff.width = bw; diff.height = bh;
    const dg = diff.getContext("2d");
    const out = dg.createImageData(bw, bh);
    let bad = 0, worst = 0, sum = 0;
    for (let by = 0; by < bh; by++) for (let bx = 0; bx < bw; bx++) {
      const m = [0, 0, 0, 0, 0, 0];
      let n = 0;
      for (let y = by * S; y < Math.min(A.h, by * S + S); y++) for (let x = bx * S; x < Math.min(A.w, bx * S + S); x++) {
        const i = (y * A.w + x) * 4;
        m[0] += A.d[i]; m[1] += A.d[i + 1]; m[2] += A.d[i + 2];
        m[3] += B.d[i + (${swap} ? 2 : 0)]; m[4] += B.d[i + 1]; m[5] += B.d[i + (${swap} ? 0 : 2)];
        n++;
      }
      const delta = Math.max(Math.abs(m[0] - m[3]), Math.abs(m[1] - m[4]), Math.abs(m[2] - m[5])) / n;
      sum += delta;
      worst = Math.max(worst, delta);
      const over = delta > ${kBlockTolerance};
      if (over) bad++;
      const o = (by * bw + bx) * 4, v = Math.min(255, Math.round(delta * 4));
      out.data[o] = over ? 255 : v; out.data[o + 1] = over ? 0 : v; out.data[o + 2] = over ? 0 : v; out.data[o + 3] = 255;
    }
    dg.putImageData(out, 0, 0);
    const blocks = bw * bh;
    return { blocks, bad, bad_share: bad / blocks, worst: Math.round(worst), mean: Number((sum / blocks).toFixed(2)),
             passes: bad <= ${kMaxBadBlocks}, diff_png: diff.toDataURL("image/png").split(",")[1] };
  })()`);
}

async function compareWithNative(page, o, check, report) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "md-compare-"));
  try {
    // The page's saved state as it is now, for the native run to start from the same one.
    const now = await page.run([{ frames: 1 }]);
    fs.writeFileSync(path.join(work, "prefs.json"), JSON.stringify(seedPrefs(now.prefs)));

    // The page first. The sky turns with the game's clock (a degree a second), and the page's
    // clock has run since it was loaded: it is read in the same task of the page as the frame's
    // script runs, so no browser frame moves it in between, and the native run waits as long
    // before it plays the same script.
    const steps = JSON.stringify({ steps: compareScript("/tmp/web_frame.png") });
    const pageRun = await page.evaluate(`(() => {
      const clock = JSON.parse(Module.ccall("md_web_state", "string", [], [])).game_time;
      const report = JSON.parse(Module.ccall("md_web_run_script", "string", ["string"], [${JSON.stringify(steps)}]));
      return { clock, report };
    })()`);
    let r = pageRun.report;
    if (!check("the page draws the mission frame", r.passed, r.passed ? undefined : r.steps)) return;
    // The same moment without the player's vehicle: what the comparison must catch.
    r = await page.run([{ hide: "Player" }, { screenshot: "/tmp/web_no_player.png" }, { show: "Player" }]);
    if (!check("the page draws the frame without the vehicle", r.passed, r.passed ? undefined : r.steps)) return;

    const nativeShot = path.join(work, "native.png");
    fs.writeFileSync(path.join(work, "script.json"),
                     JSON.stringify({ steps: [{ wait: pageRun.clock }, ...compareScript(nativeShot)] }));
    const native = await runNative(o.native, [
      "--headless", "--script", path.join(work, "script.json"), "--seed-prefs", path.join(work, "prefs.json"),
      "--data-dir", path.join(work, "data"), "--config", "mission.seed=" + o.seed, "--log-file", "",
      "--width", String(kCompareW), "--height", String(kCompareH), "--quiet"], 600000);
    if (!check("the native build draws the mission frame", native.code === 0 && fs.existsSync(nativeShot),
               native.code === 0 ? { clock_s: Number(pageRun.clock.toFixed(3)) }
                                 : { exit: native.code, output: native.text.slice(-3000) })) return;
    const readWeb = (file) => page.evaluate(`(() => {
      const bytes = Module.FS.readFile(${JSON.stringify(file)});
      let s = "";
      for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(s);
    })()`);
    const nativeB64 = fs.readFileSync(nativeShot).toString("base64");
    const webB64 = await readWeb("/tmp/web_frame.png");
    const noPlayerB64 = await readWeb("/tmp/web_no_player.png");
    fs.copyFileSync(nativeShot, path.join(o.out, "compare_native.png"));
    fs.writeFileSync(path.join(o.out, "compare_web.png"), Buffer.from(webB64, "base64"));
    fs.writeFileSync(path.join(o.out, "compare_web_no_player.png"), Buffer.from(noPlayerB64, "base64"));

    const same = await comparePictures(page, nativeB64, webB64);
    const missing = await comparePictures(page, nativeB64, noPlayerB64);
    const colour = await comparePictures(page, nativeB64, webB64, true);
    for (const [name, c] of [["same", same], ["missing", missing], ["colour", colour]]) {
      if (c.diff_png) fs.writeFileSync(path.join(o.out, "compare_diff_" + name + ".png"), Buffer.from(c.diff_png, "base64"));
      delete c.diff_png;
    }
    report.measured.compare = { same, missing_vehicle: missing, swapped_colours: colour };
    check("the page's mission frame matches the native one", same.passes, same);
    check("the comparison catches a missing vehicle", missing.passes === false, missing);
    check("the comparison catches a wrong colour", colour.passes === false, colour);
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

// --- a promotion video in the page ------------------------------------------------------------
function startPromoServer(binary) {
  const child = childProcess.spawn(binary, ["--port", "0", "--video-apps", "3"], { stdio: ["ignore", "pipe", "pipe"] });
  return new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error("the promotion server did not start:\n" + text)), 60000);
    const take = (chunk) => {
      text += chunk;
      const m = /listening on http:\/\/127\.0\.0\.1:([0-9]+)/.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve({ child, port: Number(m[1]) });
      }
    };
    child.stdout.on("data", take);
    child.stderr.on("data", take);
    child.on("exit", (code) => reject(new Error("the promotion server exited (" + code + "):\n" + text)));
  });
}

// A fresh save on a page whose catalogue comes from the promotion server: once the downloads are
// in, the full-screen promotion video plays through the browser's own decoder into the game's
// texture, shows SKIP, and ends on its closing picture.
async function playPromotionVideo(page, o, base, check, look) {
  await page.send("Page.navigate", { url: base + "index.html?store=promotest&promo&seed=" + encodeURIComponent(o.seed) });
  await page.waitFor("the promotion page's first frame", async () => {
    const s = await page.state();
    return s && s.frames > 0 ? s : null;
  }, 120000);
  await page.waitFrames(10);
  await page.tap("PrivacyCanvas/Panel/Accept");
  let r = await page.run([{ ad_fill: 0 }, { until: { scene: "Menu" }, timeout: 10 }, { frames: 5 }]);
  if (!check("the promotion page reaches the menu", r.passed, r.passed ? undefined : r.steps)) return;
  // Downloads answer between browser frames: wait in real time until none is left. The
  // promotion server encodes each video when it is first asked for it, which takes a loaded
  // machine half a minute a video.
  const dir = "/data/promotest";
  let last = null;
  const files = await page.waitFor("the promotion downloads", async () => {
    const s = await page.state();
    const names = await page.evaluate(`Module.FS.readdir(${JSON.stringify(dir)})`);
    last = { promo_busy: s.promo_busy, http_in_flight: s.http_in_flight, files: names };
    if (s.promo_busy > 0 || s.http_in_flight > 0) return null;
    return names.includes("VideoCrossPromotion.json") && names.some((n) => /^VideoCrossPromo_[0-9]+\.mp4$/.test(n)) ? names : null;
  }, 240000).catch(() => null);
  if (!check("the video catalogue downloads", files !== null, files ? undefined : last)) return;

  const shownBefore = await page.evaluate("Module.mdVideos ? Module.mdVideos.shown : 0");
  r = await page.run([{ call: "AdsLoader.ShowVideoCrosspromotion" },
                      { expect: { field: "VideoCrossPromotionHandler.isFullScreenPlaying", equals: true } }]);
  if (!check("the full-screen promotion video starts", r.passed, r.passed ? undefined : r.steps)) return;
  await sleep(2000);  // real frames: the element plays and its pictures reach the texture
  await look("promo_video");
  const shown = (await page.evaluate("Module.mdVideos ? Module.mdVideos.shown : 0")) - shownBefore;
  check("the video's pictures come from the browser's decoder", shown >= 10, { pictures: shown });
  // Its sound track, decoded by the page, plays in the game's mixer, which the first tap
  // connected to the browser's audio output.
  const playing = await page.state();
  const videoVoice = (s) => (s.voices || []).find((v) => /^VideoCrossPromo_[0-9]+\.mp4$/.test(v.clip));
  const voice = videoVoice(playing);
  check("the video's sound plays through the browser's audio", playing.audio && voice && !voice.paused,
        { audio_output: playing.audio, voices: playing.voices });
  // Its own picture, compared with the menu under it: the video's colours fill the screen.
  const shot = await page.send("Page.captureScreenshot", { format: "png" });
  const middle = await page.evaluate(`(async () => {
    const img = new Image();
    img.src = "data:image/png;base64,${shot.data}";
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width; c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const d = g.getImageData(Math.round(img.width * 0.4), Math.round(img.height * 0.4), 16, 16).data;
    let r = 0, gr = 0, b = 0;
    for (let i = 0; i < d.length; i += 4) { r += d[i]; gr += d[i + 1]; b += d[i + 2]; }
    const n = d.length / 4;
    return [Math.round(r / n), Math.round(gr / n), Math.round(b / n)];
  })()`);
  check("the video's picture is on screen", Math.max(...middle) > 40, { middle_rgb: middle });
  r = await page.run([{ until: { text: "SKIP" }, timeout: 10 }, { tap: "Canvas/FullScreenVideo/Skip" },
                      { expect: { field: "VideoCrossPromotionHandler.isFullScreenPlaying", equals: false } },
                      { until: { text: "CLOSE" }, timeout: 5 }, { tap: "Canvas/FullScreenVideo/Close" },
                      { frames: 5 }, { expect_not: { text: "CLOSE" } }]);
  check("SKIP and CLOSE end the promotion", r.passed, r.passed ? undefined : r.steps);
  const after = await page.state();
  check("the video's sound ends with it", !videoVoice(after), { voices: after.voices });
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

  let promo = null;
  if (o["promo-server"]) promo = await startPromoServer(o["promo-server"]);
  const server = await serve(o.site, promo ? promo.port : 0);
  const base = "http://127.0.0.1:" + server.address().port + "/";
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "md-browser-"));
  let chromium;
  let pageForShots = null;
  for (const signal of ["SIGINT", "SIGTERM"]) {
    process.on(signal, () => {
      if (chromium) chromium.child.kill("SIGKILL");
      if (promo) promo.child.kill("SIGKILL");
      process.exit(130);
    });
  }
  const deadline = setTimeout(() => {
    console.error("browser test: over " + o.timeout + " s, giving up");
    if (chromium) chromium.child.kill("SIGKILL");
    if (promo) promo.child.kill("SIGKILL");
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

    if (o.native) await compareWithNative(page, o, check, report);
    if (promo) await playPromotionVideo(page, o, base, check, look);

    check("the console has no errors", page.errors.length === 0, page.errors.slice(0, 10));
    report.passed = report.checks.every((c) => c.ok);
  } catch (e) {
    check("the run completes", false, String(e && e.stack ? e.stack : e));
    if (pageForShots) await pageForShots.screenshot(path.join(o.out, "failure.png")).catch(() => {});
  } finally {
    clearTimeout(deadline);
    if (chromium) chromium.child.kill("SIGTERM");
    if (promo) promo.child.kill("SIGTERM");
    server.close();
    if (report.console) report.console = report.console.slice(-300);
    fs.writeFileSync(path.join(o.out, "report.json"), JSON.stringify(report, null, 2));
    console.log("measured: " + JSON.stringify(report.measured));
    setTimeout(() => fs.rmSync(profile, { recursive: true, force: true }), 500).unref();
  }
  process.exitCode = report.passed ? 0 : 1;
}

main();

// The web build in Debian's Chromium (headless, SwiftShader's WebGL2) on a phone-sized page with
// touch: what a player sees, drags, earns, mutes and keeps, and that a replay ends as natively.
// Run by tests/web/run, which builds the site and the native executable and passes them in:
//   RESTAURANT_SITE (the site folder), RESTAURANT_BINARY (the native executable).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";
import { chromium } from "playwright-core";
import { serve } from "../../web/serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const site = process.env.RESTAURANT_SITE;
const binary = process.env.RESTAURANT_BINARY;
const replay = path.join(here, "earn.replay");
const replaySeconds = 240;
const out = process.env.RESTAURANT_WEB_OUT || fs.mkdtempSync(path.join(os.tmpdir(), "restaurant-web-"));

let browser, server, base;
let sent = [];  // what the server answered: {path, status, encoding, bytes}

before(async () => {
  assert.ok(site && fs.existsSync(path.join(site, "index.html")), "RESTAURANT_SITE must name the built site");
  server = await serve(site, { port: 0, extra: { "/earn.replay": replay }, onResponse: (r) => sent.push(r) });
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    // Sound waits for a gesture, as on a phone.
    args: ["--no-sandbox", "--enable-unsafe-swiftshader", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--no-first-run", "--autoplay-policy=user-gesture-required"],
    ignoreDefaultArgs: ["--autoplay-policy=no-user-gesture-required"],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A phone held upright: 405x720 CSS pixels at twice the density, touch, a mobile browser.
async function phone() {
  const context = await browser.newContext({ viewport: { width: 405, height: 720 }, deviceScaleFactor: 2,
                                             hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  // Errors, and the warnings of deprecated audio or of calls the browser blocked.
  page.on("console", (m) => {
    if (m.type() === "error" || (m.type() === "warning" && /ScriptProcessor|deprecat|vibrate|blocked/i.test(m.text()))) errors.push(m.text());
  });
  return { context, page, errors };
}

// Reads the page through DevTools without a user gesture (Playwright's own evaluation counts as
// one, which would unlock sound and vibration); null while the page is between documents.
const sessions = new WeakMap();
async function peek(page, expression) {
  if (!sessions.has(page)) sessions.set(page, await page.context().newCDPSession(page));
  const r = await sessions.get(page).send("Runtime.evaluate", { expression, returnByValue: true }).catch(() => null);
  return r && !r.exceptionDetails ? r.result.value : null;
}
const status = async (page) => JSON.parse(await peek(page, "JSON.stringify(window.restaurant ? window.restaurant.status() : null)") ?? "null");
const state = async (page) => JSON.parse(await page.evaluate(() => window.restaurant.state()));

async function until(page, predicate, what, timeout = 60000) {
  const start = Date.now();
  for (;;) {
    const s = await status(page);
    if (s && predicate(s)) return s;
    if (s && s.error) throw new Error(`${what}: the game stopped: ${s.error}`);
    if (Date.now() - start > timeout) throw new Error(`${what}: not within ${timeout} ms; status ${JSON.stringify(s)}`);
    await page.waitForTimeout(50);
  }
}

async function open(page, query = "") {
  await page.goto(base + query);
  return until(page, (s) => s.running && s.drawn > 2, "first frames");
}

function object(dump, predicate) {
  const o = dump.objects.find(predicate);
  assert.ok(o, "object not in the state dump");
  return o;
}
const player = (dump) => object(dump, (o) => o.components && o.components.PlayerController);
const soundButton = (dump) => object(dump, (o) => o.components && o.components.UiButton &&
  o.components.UiButton.onClick && o.components.UiButton.onClick.method === "SoundToggle");
const audioManager = (dump) => object(dump, (o) => o.components && o.components.AudioManager).components.AudioManager;

// A HUD point (logical pixels, origin bottom left) in the page's CSS pixels.
function toPage(s, x, y) {
  return { x: (x / s.screen[0]) * 405, y: (1 - y / s.screen[1]) * 720 };
}

// Colours of a screenshot (decoded by the page itself), quantised to 4 bits a channel:
// how many cover at least 0.2% of it, and the share of the commonest.
async function colours(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width; c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const counts = new Map();
    for (let i = 0; i < px.length; i += 4) {
      const key = ((px[i] >> 4) << 8) | ((px[i + 1] >> 4) << 4) | (px[i + 2] >> 4);
      counts.set(key, (counts.get(key) || 0) + 1);
    }
    const total = px.length / 4;
    const shares = [...counts.values()].map((n) => n / total).sort((a, b) => b - a);
    return { many: shares.filter((s) => s >= 0.002).length, top: shares[0] };
  }, png.toString("base64"));
}

function touch(cdp, type, points) {
  return cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points.map(([x, y, id]) => ({ x, y, id })) });
}

function distance(a, b) { return Math.hypot(a[0] - b[0], a[2] - b[2]); }

test("the first frame shows the restaurant", async () => {
  const { context, page, errors } = await phone();
  await open(page);
  await page.waitForTimeout(500);
  const s = await status(page);
  assert.deepEqual(s.canvas, [810, 1440], "the canvas is drawn at the device pixel ratio");
  assert.deepEqual(s.screen, [720, 1280], "the HUD is laid out for a phone held upright");
  assert.ok(s.render.meshes > 10 && s.render.quads > 5, `meshes and HUD drawn: ${JSON.stringify(s.render)}`);
  assert.equal(await page.isVisible("#loading"), false);
  const png = await page.screenshot();
  fs.writeFileSync(path.join(out, "web.png"), png);
  if (process.env.RESTAURANT_UPDATE_DOCS) fs.writeFileSync(path.join(here, "../../docs/web.png"), png);
  const c = await colours(page, png);
  assert.ok(c.many >= 12 && c.top < 0.6, `a scene with many colours, not a cleared screen: ${JSON.stringify(c)}`);
  // Turned sideways: the canvas follows, the HUD stays 1280 logical pixels high.
  await page.setViewportSize({ width: 720, height: 405 });
  await until(page, (x) => x.canvas[0] === 1440 && x.canvas[1] === 810 && x.screen[0] === 2276 && x.screen[1] === 1280,
              "the canvas after turning", 5000);
  await page.setViewportSize({ width: 405, height: 720 });
  await until(page, (x) => x.canvas[0] === 810 && x.screen[0] === 720, "the canvas upright again", 5000);
  const nav = await page.evaluate(() => performance.getEntriesByType("navigation")[0].loadEventEnd);
  console.log(`first frame at ${s.firstFrameMs.toFixed(0)} ms after the page was asked for ` +
              `(load event at ${nav.toFixed(0)} ms, the game's main at ${s.mainMs.toFixed(0)} ms)`);
  assert.deepEqual(errors, []);
  await context.close();
});

test("the canvas's pixels: at most two per CSS pixel, and ?screen's size", async () => {
  const cases = [
    // viewport, device scale, query, canvas, CSS size of the canvas
    [[390, 844], 3, "", [780, 1688], [390, 844]],
    [[405, 720], 1, "", [405, 720], [405, 720]],
    [[405, 720], 2, "?screen=300x500", [600, 1000], [300, 500]],
  ];
  for (const [[width, height], deviceScaleFactor, query, canvas, css] of cases) {
    const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor, hasTouch: true, isMobile: true });
    const page = await context.newPage();
    const s = await open(page, query);
    const box = await page.evaluate(() => { const r = document.getElementById("canvas").getBoundingClientRect(); return [r.width, r.height]; });
    assert.deepEqual({ canvas: s.canvas, css: box }, { canvas, css }, `${width}x${height} @${deviceScaleFactor} ${query}`);
    await context.close();
  }
});

test("the first finger drags the player; a second finger is ignored and a cancel lets go", async () => {
  const { context, page, errors } = await phone();
  await open(page);
  const cdp = await context.newCDPSession(page);
  const start = player(await state(page)).position;
  // No sound before the first touch: the worklet is there, the context waits, nothing is mixed.
  const before = await until(page, (x) => x.audio.node !== "none", "the audio node", 10000);
  assert.deepEqual([before.audio.node, before.audio.state, before.audio.mixedFrames], ["worklet", "suspended", 0]);

  // Down in the middle, then down the screen (the open floor): the joystick leans that way.
  await touch(cdp, "touchStart", [[200, 360, 1]]);
  for (let i = 1; i <= 6; ++i) { await touch(cdp, "touchMove", [[200, 360 + i * 15, 1]]); await page.waitForTimeout(30); }
  await page.waitForTimeout(400);
  const one = player(await state(page)).position;
  assert.ok(distance(start, one) > 1, `one finger moves the player: ${start} -> ${one}`);

  // A second finger comes down and drags the other way: the first one still steers.
  await touch(cdp, "touchStart", [[200, 450, 1], [300, 600, 2]]);
  for (let i = 1; i <= 6; ++i) { await touch(cdp, "touchMove", [[200, 450, 1], [300, 600 - i * 40, 2]]); await page.waitForTimeout(30); }
  await page.waitForTimeout(300);
  const two = player(await state(page)).position;
  const d1 = [one[0] - start[0], one[2] - start[2]], d2 = [two[0] - one[0], two[2] - one[2]];
  const cos = (d1[0] * d2[0] + d1[1] * d2[1]) / (Math.hypot(...d1) * Math.hypot(...d2) || 1);
  assert.ok(Math.hypot(...d2) > 0.5 && cos > 0.9, `the player keeps the first finger's way: ${d1} then ${d2}`);
  await touch(cdp, "touchEnd", [[200, 450, 1]]);

  // The system takes the touch: the pointer is let go and the player stops.
  await touch(cdp, "touchCancel", []);
  await page.waitForTimeout(400);
  const stopped = player(await state(page)).position;
  await page.waitForTimeout(500);
  const later = player(await state(page)).position;
  assert.ok(distance(stopped, later) < 0.05, `the player stops after the cancel: ${stopped} -> ${later}`);

  const s = await status(page);
  assert.equal(s.audio.state, "running", "sound runs after the first touch");
  await until(page, (x) => x.audio.mixedFrames > 0, "mixing after the first touch", 5000);
  // The output runs; whatever the game has played by now is heard.
  assert.ok(s.audio.plays === 0 || s.audio.peak > 0, `sound is mixed: ${JSON.stringify(s.audio)}`);
  assert.deepEqual(errors, []);
  await context.close();
});

test("a mouse drags the player on a desktop browser; the page keeps its gestures to itself", async () => {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await open(page);
  const start = player(await state(page)).position;
  await page.mouse.move(270, 480);
  await page.mouse.down();
  for (let i = 1; i <= 5; ++i) { await page.mouse.move(270 + i * 20, 480); await page.waitForTimeout(30); }
  await page.waitForTimeout(500);
  await page.mouse.up();
  const moved = player(await state(page)).position;
  assert.ok(distance(start, moved) > 1, `the mouse moves the player: ${start} -> ${moved}`);
  const page_ = await page.evaluate(() => {
    const canvas = document.getElementById("canvas");
    const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    canvas.dispatchEvent(menu);
    return { menuRefused: menu.defaultPrevented, touchAction: getComputedStyle(canvas).touchAction,
             overflow: getComputedStyle(document.body).overflow };
  });
  assert.deepEqual(page_, { menuRefused: true, touchAction: "none", overflow: "hidden" });
  assert.deepEqual(errors, []);
  await context.close();
});

test("money earned is there after a reload", async () => {
  const { context, page, errors } = await phone();
  // The replay plays through fixed frames; the progress goes to the browser's storage.
  await page.goto(base + `?headless&seconds=${replaySeconds}&input=/earn.replay`);
  // Finished, written, and the last sync to IndexedDB done.
  const done = await until(page, (s) => s.finished && s.save.syncs > 0 && !s.save.pending && !s.save.syncing,
                           "the replay", 120000);
  assert.ok(done.money > 0, `the replay earns money: ${done.money}`);
  await page.goto(base);
  const s = await until(page, (x) => x.running && x.drawn > 2, "the reloaded game");
  assert.equal(s.money, done.money, "the money is restored");
  const dump = await state(page);
  assert.equal(object(dump, (o) => o.components && o.components.GameManager).components.GameManager.collectedMoney, done.money);
  assert.deepEqual(errors, []);
  await context.close();
});

test("the mute button's choice survives a reload", async () => {
  const { context, page, errors } = await phone();
  const s = await open(page);
  assert.equal(audioManager(await state(page)).soundOn, true);
  const button = soundButton(await state(page));
  const at = toPage(s, button.position[0], button.position[1]);
  await page.touchscreen.tap(at.x, at.y);
  await page.waitForFunction(() => JSON.parse(window.restaurant.state()).store.soundOff === "", null, { timeout: 5000 });
  assert.equal(audioManager(await state(page)).soundOn, false, "the tap mutes");
  const syncs = (await status(page)).save.syncs;
  await until(page, (x) => x.save.syncs > syncs && !x.save.pending && !x.save.syncing, "saving the choice", 20000);
  await page.reload();
  await until(page, (x) => x.running && x.drawn > 2, "the reloaded game");
  assert.equal(audioManager(await state(page)).soundOn, false, "still muted after the reload");
  assert.deepEqual(errors, []);
  await context.close();
});

test("the replay ends exactly as in the native headless build", async () => {
  assert.ok(binary && fs.existsSync(binary), "RESTAURANT_BINARY must name the native executable");
  const nativeOut = path.join(out, "native-state.json");
  execFileSync(binary, ["--headless", "--input", replay, "--seconds", String(replaySeconds), "--save", ":memory:",
                        "--state-out", nativeOut]);
  const native = fs.readFileSync(nativeOut, "utf8");

  const { context, page, errors } = await phone();
  // The vibrations the game asks for reach the browser's motor.
  await context.addInitScript(() => {
    window.vibrations = [];
    Object.defineProperty(navigator, "vibrate", { configurable: true, value: (ms) => (window.vibrations.push(ms), true) });
  });
  await page.goto(base + `?headless&seconds=${replaySeconds}&save=:memory:&input=/earn.replay`);
  // Before any gesture the page asks for no vibration (the browser would refuse and complain).
  const early = await until(page, (x) => x.haptics.withheld > 0, "a vibration the game asked for", 60000);
  assert.equal(await peek(page, "window.vibrations.length"), 0, `none reach the browser: ${JSON.stringify(early.haptics)}`);
  // After a tap, what the page drives is what reaches the motor. (Whether any vibration comes
  // after the tap depends on how far the replay ran by then, so their number is not asserted.)
  await page.touchscreen.tap(20, 20);
  const s = await until(page, (x) => x.finished, "the replay", 120000);
  const vibrations = await page.evaluate(() => window.vibrations.length);
  assert.ok(vibrations === s.haptics.driven,
            `vibrations: ${JSON.stringify(s.haptics)}, the browser got ${vibrations}`);
  const web = await page.evaluate(() => window.restaurant.state());
  fs.writeFileSync(path.join(out, "web-state.json"), web);

  const outcome = (text) => {
    const d = JSON.parse(text);
    const paid = d.objects.filter((o) => o.components && o.components.BuyPoint && o.components.BuyPoint.isPaid).length;
    return { frame: d.frame, money: d.store.money, unlocked: Object.keys(d.store).filter((k) => k.endsWith("_unlocked")).length, paid };
  };
  console.log(`native ${JSON.stringify(outcome(native))}, web ${JSON.stringify(outcome(web))}`);
  assert.ok(outcome(native).unlocked > 0, "the replay unlocks something");
  assert.deepEqual(outcome(web), outcome(native));
  assert.ok(web === native, `the state dumps differ (see ${out}/native-state.json and web-state.json)`);
  assert.deepEqual(errors, []);
  await context.close();
});

test("after a tap the game's vibrations reach the motor", async () => {
  // The bot plays on without end, so vibrations keep coming before and after the tap.
  const { context, page, errors } = await phone();
  await context.addInitScript(() => {
    window.vibrations = [];
    Object.defineProperty(navigator, "vibrate", { configurable: true, value: (ms) => (window.vibrations.push(ms), true) });
  });
  await page.goto(base + "?autoplay&save=:memory:");
  await until(page, (x) => x.haptics.withheld > 0, "a vibration the game asked for", 60000);
  assert.equal(await peek(page, "window.vibrations.length"), 0, "none reach the browser before a gesture");
  await page.touchscreen.tap(20, 20);
  const s = await until(page, (x) => x.haptics.driven > 0, "a vibration after the tap", 120000);
  assert.ok(await peek(page, "window.vibrations.length") >= 1, `the browser got none: ${JSON.stringify(s.haptics)}`);
  assert.deepEqual(errors, []);
  await context.close();
});

test("a save the game cannot read is refused and left as it was", async () => {
  const { context, page, errors } = await phone();
  await open(page);
  // Make sure the save exists in IndexedDB, then put somebody else's bytes in its place.
  await page.evaluate(() => new Promise((resolve) => { window.Module.restaurantSave.request(); setTimeout(resolve, 500); }));
  const foreign = "this is not a progress file but somebody else's notes\n".repeat(40);
  const keys = await page.evaluate((text) => new Promise((resolve, reject) => {
    const open = indexedDB.open("/save");
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction(["FILE_DATA"], "readwrite");
      const files = tx.objectStore("FILE_DATA");
      const all = files.getAllKeys();
      all.onsuccess = () => {
        for (const key of all.result) if (key !== "/save/progress.db") files.delete(key);
        files.put({ timestamp: new Date(), mode: 33206, contents: new TextEncoder().encode(text) }, "/save/progress.db");
      };
      tx.oncomplete = () => { db.close(); resolve(all.result); };
      tx.onerror = () => reject(tx.error);
    };
  }), foreign);
  assert.ok(keys.includes("/save/progress.db"), `the save was in IndexedDB: ${keys}`);
  await page.reload();
  await page.waitForFunction(() => window.restaurant && window.restaurant.status() && window.restaurant.status().error, null, { timeout: 60000 });
  const s = await status(page);
  assert.match(s.error, /save file \/save\/progress\.db .*left untouched/);
  assert.equal(s.running, false);
  assert.equal(await page.isVisible("#notice"), true, "the page says so");
  const kept = await page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open("/save");
    open.onsuccess = () => {
      const req = open.result.transaction(["FILE_DATA"]).objectStore("FILE_DATA").get("/save/progress.db");
      req.onsuccess = () => resolve(new TextDecoder().decode(req.result.contents));
    };
  }));
  assert.equal(kept, foreign, "the foreign file is kept byte for byte");
  assert.ok(errors.some((e) => /save file/.test(e)), "the refusal is said on the console too");
  await context.close();
});

test("a hidden page pauses without catching up, and saves on the way", async () => {
  const { context, page, errors } = await phone();
  await open(page);
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await setHidden(true);
  const paused = await until(page, (s) => s.hidden, "hidden");
  assert.equal(paused.save.pending, false, "progress is written when the page is hidden");
  await page.waitForTimeout(1500);
  const still = await status(page);
  assert.equal(still.frame, paused.frame, "no frames while hidden");
  assert.equal(still.audio.state, "suspended", "no sound while hidden");
  await setHidden(false);
  await page.waitForTimeout(300);
  const back = await until(page, (s) => !s.hidden && s.frame > paused.frame + 2, "shown again");
  assert.ok(back.time - paused.time < 0.3 + 0.5, `the time away is not played: ${paused.time} -> ${back.time}`);
  assert.deepEqual(errors, []);
  await context.close();
});

// The pathnames in the page's one offline copy, and that copy's name.
async function offlineCopy(page) {
  return page.evaluate(async () => {
    const names = (await caches.keys()).filter((n) => n.startsWith("restaurant-"));
    if (names.length !== 1) return { names, files: [] };
    const keys = await (await caches.open(names[0])).keys();
    return { names, files: keys.map((r) => new URL(r.url).pathname).sort() };
  });
}
const BUILD_FILES = ["/", "/icon-192.png", "/icon-512.png", "/manifest.webmanifest", "/restaurant.data", "/restaurant.js", "/restaurant.wasm"];
async function untilCopied(page, except = null) {
  const start = Date.now();
  for (;;) {
    const copy = await offlineCopy(page);
    if (copy.names[0] !== except && BUILD_FILES.every((f) => copy.files.includes(f))) return copy;
    if (Date.now() - start > 20000) throw new Error(`the offline copy: ${JSON.stringify(copy)}`);
    await page.waitForTimeout(100);
  }
}

test("the server sends the precompressed copy a browser accepts", async () => {
  const raw = fs.readFileSync(path.join(site, "restaurant.wasm"));
  const get = (headers) => new Promise((resolve, reject) => {
    http.get(base + "restaurant.wasm", { headers }, (res) => {
      const parts = [];
      res.on("data", (d) => parts.push(d));
      res.on("end", () => resolve({ status: res.statusCode, encoding: res.headers["content-encoding"] || null,
                                    etag: res.headers.etag, body: Buffer.concat(parts) }));
    }).on("error", reject);
  });
  const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, null: (b) => b };
  const cases = [
    ["gzip, deflate, br", "br"],
    ["gzip", "gzip"],
    ["br;q=0, gzip;q=0.8", "gzip"],
    ["gzip;q=0.5, br;q=0.4", "gzip"],
    ["*", "br"],
    ["identity", null],
    ["", null],
  ];
  for (const [accept, encoding] of cases) {
    const r = await get(accept ? { "Accept-Encoding": accept } : {});
    assert.equal(r.encoding, encoding, `Accept-Encoding: ${accept}`);
    assert.ok(decode[r.encoding](r.body).equals(raw), `the body is the file: ${accept}`);
    const again = await get({ "Accept-Encoding": accept, "If-None-Match": r.etag });
    assert.deepEqual([again.status, again.body.length], [304, 0], `unchanged: ${accept}`);
  }
});

test("a first visit downloads the game once, compressed", async () => {
  const { context, page, errors } = await phone();
  sent = [];
  await open(page);
  await untilCopied(page);
  await page.waitForTimeout(500);
  const bytes = sent.reduce((n, r) => n + r.bytes, 0);
  const summary = sent.map((r) => `${r.path} ${r.status} ${r.encoding || "identity"} ${r.bytes}`).join("; ");
  for (const file of ["/restaurant.wasm", "/restaurant.data", "/restaurant.js"]) {
    const answers = sent.filter((r) => r.path === file);
    assert.deepEqual(answers.map((r) => [r.status, r.encoding]), [[200, "br"]], `${file} is sent once, as brotli: ${summary}`);
  }
  assert.ok(bytes <= 2.0e6, `at most 2.0 MB in all: ${bytes} bytes (${summary})`);
  console.log(`a first visit transferred ${(bytes / 1e6).toFixed(2)} MB in ${sent.length} answers`);
  assert.deepEqual(errors, []);
  await context.close();
});

test("once loaded, the game starts with no network", async () => {
  const { context, page, errors } = await phone();
  await open(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await untilCopied(page);
  await context.setOffline(true);
  await page.reload();
  await until(page, (s) => s.running && s.drawn > 2, "the game offline");
  assert.deepEqual(errors, []);
  await context.close();
});

test("a new build's stamp replaces the offline copy, which still starts offline", async () => {
  // A server of its own, whose worker script can be swapped for the next build's.
  const worker = path.join(out, "sw-next.js");
  const built = fs.readFileSync(path.join(site, "sw.js"), "utf8");
  fs.writeFileSync(worker, built);
  const own = await serve(site, { port: 0, extra: { "/sw.js": worker } });
  const at = `http://127.0.0.1:${own.address().port}/`;
  try {
    const { context, page, errors } = await phone();
    await page.goto(at, { waitUntil: "commit" });
    await until(page, (s) => s.running && s.drawn > 2, "the first build");
    const first = await untilCopied(page);
    fs.writeFileSync(worker, built.replace(/const CACHE = "restaurant-([^"]*)"/, 'const CACHE = "restaurant-$1next"'));
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await page.reload({ waitUntil: "commit" });
    await until(page, (s) => s.running && s.drawn > 2, "the next build");
    await page.reload({ waitUntil: "commit" });
    await until(page, (s) => s.running && s.drawn > 2, "the next build again");
    const next = await untilCopied(page, first.names[0]);
    assert.match(next.names[0], /next$/, `the new build's copy alone: ${JSON.stringify(next.names)}`);
    await context.setOffline(true);
    await page.reload({ waitUntil: "commit" });
    await until(page, (s) => s.running && s.drawn > 2, "the next build offline");
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    own.close();
  }
});

test("options a page cannot honour are refused with one message", async () => {
  const cases = [
    ["?state-out=dump.json", /--state-out writes files/],
    ["?record=mine.replay", /--record writes files/],
    ["?seed=many", /the page's address: .*--seed/],
    ["?scene=/scenes/missing.json", /missing\.json/],
    ["?input=/nope.replay", /^--input: cannot fetch \/nope\.replay \(HTTP 404\)$/],
    ["?screen=300by500", /--screen: "300by500" is not WIDTHxHEIGHT/],
  ];
  for (const [query, message] of cases) {
    const { context, page } = await phone();
    await page.goto(base + query);
    await page.waitForFunction(() => window.restaurant && window.restaurant.status() && window.restaurant.status().error, null, { timeout: 60000 });
    const s = await status(page);
    assert.match(s.error, message, query);
    assert.equal(s.running, false, query);
    assert.equal(await page.isVisible("#notice"), true, query);
    await context.close();
  }
});

// The web build in Debian's Chromium (headless, SwiftShader's WebGL2) on a phone-sized page with
// touch: what a player sees, drags, earns, mutes and keeps, and that a replay ends as natively.
// Run by tests/web/run, which builds the site and the native executable and passes them in:
//   RESTAURANT_SITE (the site folder), RESTAURANT_BINARY (the native executable).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { serve } from "../../web/serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const site = process.env.RESTAURANT_SITE;
const binary = process.env.RESTAURANT_BINARY;
const replay = path.join(here, "earn.replay");
const replaySeconds = 240;
const out = process.env.RESTAURANT_WEB_OUT || fs.mkdtempSync(path.join(os.tmpdir(), "restaurant-web-"));

let browser, server, base;

before(async () => {
  assert.ok(site && fs.existsSync(path.join(site, "index.html")), "RESTAURANT_SITE must name the built site");
  server = await serve(site, { port: 0, extra: { "/earn.replay": replay } });
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    args: ["--no-sandbox", "--enable-unsafe-swiftshader", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--no-first-run"],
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
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  return { context, page, errors };
}

const status = (page) => page.evaluate(() => window.restaurant && window.restaurant.status());
const state = async (page) => JSON.parse(await page.evaluate(() => window.restaurant.state()));

async function until(page, predicate, what, timeout = 30000) {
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

test("the first finger drags the player; a second finger is ignored and a cancel lets go", async () => {
  const { context, page, errors } = await phone();
  await open(page);
  const cdp = await context.newCDPSession(page);
  const start = player(await state(page)).position;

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
  // The output runs; whatever the game has played by now is heard.
  assert.ok(s.audio.mixedFrames > 0 && (s.audio.plays === 0 || s.audio.peak > 0), `sound is mixed: ${JSON.stringify(s.audio)}`);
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
  await until(page, (x) => x.save.syncs > syncs && !x.save.pending && !x.save.syncing, "saving the choice", 5000);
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
  const s = await until(page, (x) => x.finished, "the replay", 120000);
  const vibrations = await page.evaluate(() => window.vibrations.length);
  assert.ok(vibrations === s.haptics.driven && vibrations > 0,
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
  await page.waitForFunction(() => window.restaurant.status() && window.restaurant.status().error, null, { timeout: 20000 });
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

test("once loaded, the game starts with no network", async () => {
  const { context, page, errors } = await phone();
  await open(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(async () => {
    const names = await caches.keys();
    if (names.length !== 1) return false;
    const cache = await caches.open(names[0]);
    return (await cache.keys()).length >= 8;
  }, null, { timeout: 20000 });
  await context.setOffline(true);
  await page.reload();
  await until(page, (s) => s.running && s.drawn > 2, "the game offline");
  assert.deepEqual(errors, []);
  await context.close();
});

test("options a page cannot honour are refused with one message", async () => {
  const cases = [
    ["?state-out=dump.json", /--state-out writes files/],
    ["?record=mine.replay", /--record writes files/],
    ["?seed=many", /the page's address: .*--seed/],
    ["?scene=/scenes/missing.json", /missing\.json/],
  ];
  for (const [query, message] of cases) {
    const { context, page } = await phone();
    await page.goto(base + query);
    await page.waitForFunction(() => window.restaurant.status() && window.restaurant.status().error, null, { timeout: 20000 });
    const s = await status(page);
    assert.match(s.error, message, query);
    assert.equal(s.running, false, query);
    assert.equal(await page.isVisible("#notice"), true, query);
    await context.close();
  }
});

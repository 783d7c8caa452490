// Figures of the web build (printed, never asserted), in Debian's Chromium on SwiftShader as a
// phone: 390x844 CSS pixels at device scale 3, touch. Sizes of the wasm and data, raw and
// compressed; what a first visit transfers and when its first frame is drawn; frames per second
// of the game at the start and with everything open and waiters working, against a clear-only
// WebGL2 page of the same buffer size in the same run, and their ratio.
// Run by tests/web/measure, which passes in:
//   RESTAURANT_SITE (the site folder), RESTAURANT_FULL_SAVE (a progress file with everything
//   bought), RESTAURANT_CORES (cores the browser is pinned to, e.g. 0,1; empty: not pinned),
//   RESTAURANT_SECONDS (seconds of each fps sample, default 8).
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { serve } from "../../web/serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const site = process.env.RESTAURANT_SITE;
const fullSave = process.env.RESTAURANT_FULL_SAVE;
const cores = process.env.RESTAURANT_CORES ?? "0,1";
const seconds = Number(process.env.RESTAURANT_SECONDS || 8);
if (!site || !fs.existsSync(path.join(site, "index.html"))) {
  console.error("measure: RESTAURANT_SITE must name the built site");
  process.exit(2);
}
const mb = (n) => `${(n / 1e6).toFixed(2)} MB`;

for (const name of ["restaurant.wasm", "restaurant.data", "restaurant.js"]) {
  const size = (suffix) => fs.statSync(path.join(site, name + suffix), { throwIfNoEntry: false })?.size;
  console.log(`${name}: ${mb(size(""))} raw, ${mb(size(".br") || 0)} brotli, ${mb(size(".gz") || 0)} gzip`);
}

let sent = [];
const server = await serve(site, { port: 0, extra: { "/clear.html": path.join(here, "clear.html") },
                                   onResponse: (r) => sent.push(r) });
const base = `http://127.0.0.1:${server.address().port}/`;

// The browser on the given cores only, as the window build is measured.
let executablePath = process.env.CHROMIUM || "/usr/bin/chromium";
const wrapperDir = fs.mkdtempSync(path.join(os.tmpdir(), "restaurant-measure-"));
if (cores) {
  const wrapper = path.join(wrapperDir, "chromium");
  fs.writeFileSync(wrapper, `#!/bin/sh\nexec taskset -c ${cores} ${executablePath} "$@"\n`, { mode: 0o755 });
  executablePath = wrapper;
}
const browser = await chromium.launch({ executablePath, args: ["--no-sandbox", "--enable-unsafe-swiftshader",
  "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"] });
console.log(`Chromium ${browser.version()}, SwiftShader WebGL2, ${cores ? `pinned to cores ${cores}` : "not pinned"}; ` +
            `${os.cpus()[0].model}, ${os.cpus().length} cores, load ${os.loadavg()[0].toFixed(1)}`);
const phone = () => browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
const status = (page) => page.evaluate(() => window.restaurant && window.restaurant.status());
async function until(page, predicate, timeout = 60000) {
  const start = Date.now();
  for (;;) {
    const s = await status(page);
    if (s && predicate(s)) return s;
    if (s && s.error) throw new Error(`the game stopped: ${s.error}`);
    if (Date.now() - start > timeout) throw new Error(`not within ${timeout} ms: ${JSON.stringify(s)}`);
    await page.waitForTimeout(20);
  }
}

// A first visit: everything the server sent until the game runs and its offline copy is kept.
{
  const context = await phone();
  const page = await context.newPage();
  sent = [];
  await page.goto(base);
  const s = await until(page, (x) => x.drawn > 0);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForTimeout(1500);
  const bytes = sent.reduce((n, r) => n + r.bytes, 0);
  const big = sent.filter((r) => r.bytes > 100000).map((r) => `${r.path} ${mb(r.bytes)} ${r.encoding || "identity"}`);
  console.log(`first visit: ${mb(bytes)} transferred in ${sent.length} responses (${big.join(", ")}); ` +
              `first frame ${s.firstFrameMs.toFixed(0)} ms after the request`);
  await context.close();
}

// Frames of the last `seconds`: the game's own count, or the clear-only page's.
async function fps(page, game) {
  await page.waitForTimeout(2000);
  const samples = [];
  for (let k = 0; k < seconds; ++k) {
    await page.waitForTimeout(1000);
    samples.push(await page.evaluate((g) => (g ? window.restaurant.status().fps : window.clearOnly.fps), game));
  }
  return samples.reduce((a, b) => a + b, 0) / samples.length;
}

async function clearOnly() {
  const context = await phone();
  const page = await context.newPage();
  await page.goto(base + "clear.html");
  const value = await fps(page, false);
  const canvas = await page.evaluate(() => window.clearOnly.canvas);
  await context.close();
  return { value, canvas };
}

// Puts a progress file into the page's IndexedDB as the game keeps it there (from a page of the
// same origin that is not the game, so nothing writes over it).
async function withSave(context, file) {
  const page = await context.newPage();
  await page.goto(base + "clear.html");
  await page.evaluate((bytes) => new Promise((resolve, reject) => {
    const open = indexedDB.open("/save", 21);
    open.onupgradeneeded = () => open.result.createObjectStore("FILE_DATA").createIndex("timestamp", "timestamp", { unique: false });
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction(["FILE_DATA"], "readwrite");
      tx.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 33206, contents: new Uint8Array(bytes) }, "/save/progress.db");
      tx.oncomplete = () => { open.result.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  }), [...fs.readFileSync(file)]);
  await page.close();
}

async function game(save, screenshot = null) {
  const context = await phone();
  if (save) await withSave(context, save);
  const page = await context.newPage();
  await page.goto(base + "?autoplay");
  const s = await until(page, (x) => x.running && x.drawn > 2);
  const value = await fps(page, true);
  const last = await status(page);
  if (screenshot) fs.writeFileSync(screenshot, await page.screenshot());
  await context.close();
  return { value, canvas: s.canvas, drawCalls: last.render.drawCalls };
}

const clear1 = await clearOnly();
// RESTAURANT_UPDATE_DOCS=1: the start as the phone shows it (1170x2532) becomes docs/web.png.
const start = await game(null, process.env.RESTAURANT_UPDATE_DOCS ? path.join(here, "../../docs/web.png") : null);
const full = fullSave ? await game(fullSave) : null;
const clear2 = await clearOnly();
const clear = (clear1.value + clear2.value) / 2;
console.log(`clear-only page ${clear1.canvas.join("x")}: ${clear1.value.toFixed(1)} and ${clear2.value.toFixed(1)} fps`);
const line = (what, r) => console.log(`game ${what}, canvas ${r.canvas.join("x")}: ${r.value.toFixed(1)} fps, ` +
                                      `${r.drawCalls} draw calls; ratio ${(r.value / clear).toFixed(2)}`);
line("at the start", start);
if (full) line("with everything open and waiters working", full);
await browser.close();
server.close();
fs.rmSync(wrapperDir, { recursive: true, force: true });

// Figures of the web build (printed, never asserted): download size compressed, first frame
// after load on a phone-sized page, and frames per second at 720x1280 in headless Chromium on
// SwiftShader, with where a frame's time goes.
//   RESTAURANT_SITE=build-wasm/site node tests/web/measure.mjs
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { chromium } from "playwright-core";
import { serve } from "../../web/serve.mjs";

const site = process.env.RESTAURANT_SITE;
if (!site || !fs.existsSync(path.join(site, "index.html"))) {
  console.error("measure: RESTAURANT_SITE must name the built site");
  process.exit(2);
}
const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;
let total = { raw: 0, gzip: 0, brotli: 0 };
for (const name of ["restaurant.wasm", "restaurant.data", "restaurant.js"]) {
  const bytes = fs.readFileSync(path.join(site, name));
  const gz = zlib.gzipSync(bytes, { level: 9 }).length;
  const br = zlib.brotliCompressSync(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  console.log(`${name}: ${kb(bytes.length)}, gzip ${kb(gz)}, brotli ${kb(br)}`);
  if (name !== "restaurant.js") { total.raw += bytes.length; total.gzip += gz; total.brotli += br; }
}
console.log(`wasm + data: ${kb(total.raw)}, gzip ${kb(total.gzip)}, brotli ${kb(total.brotli)}`);

const server = await serve(site, { port: 0 });
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
                                        args: ["--no-sandbox", "--enable-unsafe-swiftshader"] });
const status = (page) => page.evaluate(() => window.restaurant && window.restaurant.status());
async function until(page, predicate) {
  for (;;) { const s = await status(page); if (s && predicate(s)) return s; await page.waitForTimeout(20); }
}

for (let i = 0; i < 3; ++i) {
  const context = await browser.newContext({ viewport: { width: 405, height: 720 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  await page.goto(base);
  const s = await until(page, (x) => x.drawn > 0);
  const load = await page.evaluate(() => performance.getEntriesByType("navigation")[0].loadEventEnd);
  console.log(`phone 405x720 @2: first frame ${s.firstFrameMs.toFixed(0)} ms after the request, ` +
              `${(s.firstFrameMs - load).toFixed(0)} ms after the load event; main began at ${s.mainMs.toFixed(0)} ms ` +
              `(engine ${s.startup.engineMs.toFixed(0)} ms, renderer ${s.startup.rendererMs.toFixed(0)} ms)`);
  await context.close();
}

for (const [w, h, dpr] of [[720, 1280, 1], [405, 720, 2], [360, 640, 1]]) {
  const context = await browser.newContext({ viewport: { width: w, height: h }, deviceScaleFactor: dpr, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  await page.goto(base);
  await until(page, (x) => x.drawn > 0);
  await page.waitForTimeout(2500);
  const samples = [];
  for (let k = 0; k < 4; ++k) { await page.waitForTimeout(1000); samples.push(await status(page)); }
  const fps = samples.map((x) => x.fps);
  const last = samples[samples.length - 1];
  console.log(`${w * dpr}x${h * dpr} drawable: ${fps.map((f) => f.toFixed(1)).join(", ")} fps; ` +
              `logic ${last.logicMs.toFixed(2)} ms, GL calls ${last.drawMs.toFixed(2)} ms, ${last.render.drawCalls} draw calls`);
  await context.close();
}
await browser.close();
server.close();

#!/usr/bin/env node
// Writes brotli (.br) and gzip (.gz) copies beside the site's larger files, so a server can send
// the smallest one a browser accepts without compressing on every request.
//   node web/compress_site.mjs SITE
// A copy is rewritten only when its file is newer; copies of files that went away are removed.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

// Below this a copy saves less than its own request headers.
const MIN_BYTES = 1024;
const COMPRESSIBLE = new Set([".html", ".js", ".mjs", ".wasm", ".data", ".json", ".webmanifest", ".txt"]);

export function compressions(bytes) {
  return {
    ".br": zlib.brotliCompressSync(bytes, { params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
      [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    } }),
    ".gz": zlib.gzipSync(bytes, { level: 9 }),
  };
}

export function compressSite(site) {
  for (const name of fs.readdirSync(site)) {
    const file = path.join(site, name);
    const ext = path.extname(name);
    if (ext === ".br" || ext === ".gz") {
      if (!fs.existsSync(file.slice(0, -ext.length))) fs.rmSync(file);
      continue;
    }
    const stat = fs.statSync(file);
    if (!stat.isFile() || !COMPRESSIBLE.has(ext)) continue;
    const stale = [".br", ".gz"].filter((c) => !fs.existsSync(file + c) || fs.statSync(file + c).mtimeMs < stat.mtimeMs);
    if (stat.size < MIN_BYTES) {
      for (const c of [".br", ".gz"]) fs.rmSync(file + c, { force: true });
      continue;
    }
    if (stale.length === 0) continue;
    const copies = compressions(fs.readFileSync(file));
    for (const c of stale) fs.writeFileSync(file + c, copies[c]);
  }
}

if (process.argv[1] && path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)) {
  const site = process.argv[2];
  if (!site || !fs.statSync(site, { throwIfNoEntry: false })?.isDirectory()) {
    console.error("usage: node web/compress_site.mjs SITE");
    process.exit(2);
  }
  compressSite(site);
}

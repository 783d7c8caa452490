#!/usr/bin/env node
// A small static server for the web build: serves one folder on this machine's loopback
// address (or --host ADDRESS), with the types browsers need for WebAssembly and the manifest.
//   node web/serve.mjs FOLDER [--port N] [--host ADDRESS]      (port 0: any free port)
// Sends a file's precompressed copy (FILE.br, FILE.gz) when the browser accepts it. Prints the
// address to open. Also importable: serve(folder, {port, host, extra, onResponse}) -> server.
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".png": "image/png",
  ".webmanifest": "application/manifest+json", ".json": "application/json", ".txt": "text/plain; charset=utf-8",
  ".replay": "text/plain; charset=utf-8",
};

// The weight a request's Accept-Encoding ("br;q=1, gzip;q=0.5, *;q=0") gives each coding.
export function acceptedEncodings(header) {
  const weights = new Map();
  for (const part of String(header || "").split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";").map((x) => x.trim());
    if (!name) continue;
    const q = params.find((p) => p.startsWith("q="));
    weights.set(name, q ? Number(q.slice(2)) || 0 : 1);
  }
  return weights;
}

// The copy of `file` to send: a precompressed one beside it (.br, .gz) when the browser takes
// it, the heaviest weighted first and, between equals, the smaller kind (brotli).
const CODINGS = [["br", ".br"], ["gzip", ".gz"]];
function chooseCopy(file, acceptHeader) {
  const weights = acceptedEncodings(acceptHeader);
  const weight = (name) => weights.get(name) ?? weights.get("*") ?? 0;
  const ranked = CODINGS.filter(([name]) => weight(name) > 0).sort((a, b) => weight(b[0]) - weight(a[0]));
  for (const [encoding, suffix] of ranked) {
    if (fs.existsSync(file + suffix)) return { file: file + suffix, encoding };
  }
  return { file, encoding: null };
}

// `extra` maps URL paths to files outside the folder (tests serve their replay files so).
// `onResponse({path, status, encoding, bytes})` is told each answer's body size as sent.
export function serve(folder, { port = 8080, host = "127.0.0.1", extra = {}, onResponse = null } = {}) {
  const root = path.resolve(folder);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://localhost");
    let name;
    try { name = decodeURIComponent(url.pathname); } catch { res.writeHead(400).end(); return; }
    const answer = (status, headers, body) => {
      res.writeHead(status, headers);
      res.end(req.method === "HEAD" ? undefined : body);
      if (onResponse) onResponse({ path: url.pathname, status, encoding: headers["Content-Encoding"] || null,
                                   bytes: req.method === "HEAD" || !body ? 0 : body.length });
    };
    let file = extra[name];
    if (!file) {
      if (name.endsWith("/")) name += "index.html";
      file = path.join(root, path.normalize(name));
      if (file !== root && !file.startsWith(root + path.sep)) { answer(403, {}, null); return; }
    }
    const type = TYPES[path.extname(file)] || "application/octet-stream";
    const copy = chooseCopy(file, req.headers["accept-encoding"]);
    fs.stat(copy.file, (statErr, stat) => {
      if (statErr || !stat.isFile()) { answer(404, { "Content-Type": "text/plain" }, Buffer.from("not found\n")); return; }
      // Revalidation is cheap: an unchanged file is answered with 304 and no body.
      const tag = `"${stat.size.toString(36)}-${Math.floor(stat.mtimeMs).toString(36)}${copy.encoding ? "-" + copy.encoding : ""}"`;
      const headers = { "Content-Type": type, "Cache-Control": "no-cache", "ETag": tag, "Vary": "Accept-Encoding" };
      if (copy.encoding) headers["Content-Encoding"] = copy.encoding;
      if (req.headers["if-none-match"] === tag) { answer(304, headers, null); return; }
      fs.readFile(copy.file, (err, body) => {
        if (err) { answer(404, { "Content-Type": "text/plain" }, Buffer.from("not found\n")); return; }
        answer(200, { ...headers, "Content-Length": body.length }, body);
      });
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  let folder = null, port = 8080, host = "127.0.0.1";
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === "--port") port = Number(args[++i]);
    else if (args[i] === "--host") host = args[++i];
    else if (!folder) folder = args[i];
    else { console.error(`serve: unexpected argument ${args[i]}`); process.exit(2); }
  }
  if (!folder || !fs.existsSync(path.join(folder, "index.html")) || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error("usage: node web/serve.mjs FOLDER [--port N] [--host ADDRESS] (FOLDER holds index.html)");
    process.exit(2);
  }
  serve(folder, { port, host }).then((server) => {
    const a = server.address();
    const shown = a.family === "IPv6" ? `[${a.address}]` : a.address;
    console.log(`Serving ${path.resolve(folder)} at http://${shown}:${a.port}/  (Ctrl-C stops)`);
  }, (e) => { console.error(`serve: cannot listen on ${host}:${port}: ${e.message}`); process.exit(1); });
}

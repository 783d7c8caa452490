#!/usr/bin/env node
// A small static server for the web build: serves one folder on this machine's loopback
// address (or --host ADDRESS), with the types browsers need for WebAssembly and the manifest.
//   node web/serve.mjs FOLDER [--port N] [--host ADDRESS]      (port 0: any free port)
// Prints the address to open. Also importable: serve(folder, {port, host, extra}) -> server.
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

// `extra` maps URL paths to files outside the folder (tests serve their replay files so).
export function serve(folder, { port = 8080, host = "127.0.0.1", extra = {} } = {}) {
  const root = path.resolve(folder);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://localhost");
    let name = decodeURIComponent(url.pathname);
    let file = extra[name];
    if (!file) {
      if (name.endsWith("/")) name += "index.html";
      file = path.join(root, path.normalize(name));
      if (file !== root && !file.startsWith(root + path.sep)) { res.writeHead(403).end(); return; }
    }
    fs.readFile(file, (err, body) => {
      if (err) { res.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n"); return; }
      res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
                           "Cache-Control": "no-cache" });
      res.end(body);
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

#!/usr/bin/env python3
"""Writes the service worker into the site with the build's stamp: a hash of the files it caches."""
import hashlib
import pathlib
import sys

source, site = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
digest = hashlib.sha256()
for name in ["index.html", "restaurant.js", "restaurant.wasm", "restaurant.data", "manifest.webmanifest"]:
    digest.update(name.encode())
    digest.update((site / name).read_bytes())
text = source.read_text().replace("@BUILD@", digest.hexdigest()[:16])
target = site / "sw.js"
if not target.exists() or target.read_text() != text:
    target.write_text(text)

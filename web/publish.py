#!/usr/bin/env python3
"""Puts the web build on its site: every file under a name that carries its content's hash, each beside
its brotli and gzip forms, the page and the service worker that know those names, and the app manifest.

    publish.py PROGRAM_DIR LATER_DIR ICON_DIR PAGE_DIR TEMPLATE_DIR SITE_DIR

PROGRAM_DIR holds emcc's ridgerun.js, ridgerun.wasm and ridgerun.data (what the first screen needs);
LATER_DIR the content the first screen does not need (packed into one file the page loads after the
first frame); ICON_DIR the generator's app icons; PAGE_DIR files the program fetches by their own names
(the fonts of single languages), copied as they are; TEMPLATE_DIR index.html and sw.js. A name that
carries its hash never changes its content, so the server lets browsers keep it for a year, and a new
build is a new set of names: no visit mixes the files of two builds.
"""
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

def digest(data):
    return hashlib.sha256(data).hexdigest()[:12]


def put(site, stem, ext, data):
    name = f"{stem}.{digest(data)}{ext}"
    with open(os.path.join(site, name), "wb") as f:
        f.write(data)
    return name


def pack_later(root):
    """The later content as one blob and its index: path under /content, start, end."""
    blob, files = bytearray(), []
    for folder, _, names in sorted(os.walk(root)):
        for name in sorted(names):
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                data = f.read()
            files.append({"path": "/content/" + os.path.relpath(path, root), "start": len(blob),
                          "end": len(blob) + len(data)})
            blob += data
    return bytes(blob), files


def compress(site):
    for folder, _, names in os.walk(site):
        for name in names:
            if not name.endswith((".br", ".gz")):
                compress_file(os.path.join(folder, name))


def compress_file(path):
    with open(path, "rb") as f:
        data = f.read()
    with open(path + ".gz", "wb") as f:
        f.write(gzip.compress(data, 9, mtime=0))
    subprocess.run(["brotli", "-f", "-q", "11", "-o", path + ".br", path], check=True)


def main():
    program, later, icons, page_files, templates, site = sys.argv[1:7]
    if os.path.isdir(site):
        shutil.rmtree(site)
    os.makedirs(site)
    build = {}
    sizes = {}
    for ext in (".js", ".wasm", ".data"):
        with open(os.path.join(program, "ridgerun" + ext), "rb") as f:
            data = f.read()
        build[ext[1:]] = put(site, "ridgerun", ext, data)
        sizes[build[ext[1:]]] = len(data)
    blob, files = pack_later(later)
    build["later"] = {"name": put(site, "ridgerun-later", ".pack", blob), "files": files}
    sizes[build["later"]["name"]] = len(blob)
    build["sizes"] = sizes

    icon_names = {}
    for size in (192, 512):
        with open(os.path.join(icons, f"icon-{size}.png"), "rb") as f:
            icon_names[size] = put(site, "icon", ".png", f.read())
    manifest = {
        "name": "ridgerun", "short_name": "ridgerun", "start_url": "./", "scope": "./",
        "display": "fullscreen", "orientation": "landscape",
        "background_color": "#0a1028", "theme_color": "#223056",
        "icons": [{"src": icon_names[s], "sizes": f"{s}x{s}", "type": "image/png", "purpose": "any maskable"}
                  for s in (192, 512)],
    }
    build["manifest"] = put(site, "manifest", ".webmanifest", json.dumps(manifest, indent=1).encode())
    build["icon"] = icon_names[192]
    # Fetched under their own names (no hash): the server asks for them again at every visit, and the
    # worker keeps them with the build.
    as_they_are = []
    for folder, _, names in sorted(os.walk(page_files)):
        for name in sorted(names):
            rel = os.path.relpath(os.path.join(folder, name), page_files)
            os.makedirs(os.path.dirname(os.path.join(site, rel)), exist_ok=True)
            shutil.copyfile(os.path.join(folder, name), os.path.join(site, rel))
            as_they_are.append(rel)
    build["files"] = as_they_are

    with open(os.path.join(templates, "index.html"), encoding="utf-8") as f:
        page = f.read()
    with open(os.path.join(templates, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    # The page is kept by the worker too: a new page is a new build even with the same files.
    build["id"] = digest((json.dumps(build, sort_keys=True) + page + worker).encode())
    page = page.replace("/*BUILD*/null", json.dumps(build, sort_keys=True))
    page = page.replace("MANIFEST_NAME", build["manifest"]).replace("ICON_NAME", build["icon"])
    with open(os.path.join(site, "index.html"), "w", encoding="utf-8") as f:
        f.write(page)
    cached = ["./", build["js"], build["wasm"], build["data"], build["later"]["name"], build["manifest"],
              icon_names[192], icon_names[512]] + as_they_are
    worker = worker.replace("/*BUILD_ID*/''", json.dumps(build["id"])).replace("/*FILES*/[]", json.dumps(cached))
    with open(os.path.join(site, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)
    compress(site)
    total = sum(sizes.values())
    print(f"publish: build {build['id']}, {total / 1e6:.2f} MB of program and content in {site}")


main()

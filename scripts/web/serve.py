#!/usr/bin/env python3
"""Serves the web build and the sample configuration from one origin on 127.0.0.1.

    serve.py SITE_DIR CONFIG_DIR [PORT]

SITE_DIR is served at /, CONFIG_DIR at /config/ (where the page points the game). Port 0 (the default)
picks a free one. The first line printed is the page's address. The site's files go out in their
precompressed brotli or gzip form (Content-Encoding) to browsers that take it; names that carry a hash
may be kept for a year, everything else is asked for again at every visit.
"""
import functools
import http.server
import os
import re
import sys


# Names that carry their content's hash (publish.py): the same name is always the same file.
HASHED = re.compile(r"\.[0-9a-f]{12}\.[a-z]+$")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript", ".data": "application/octet-stream",
                      ".pack": "application/octet-stream", ".webmanifest": "application/manifest+json"}

    def __init__(self, *args, site, config, **kwargs):
        self.site = site
        self.config = config
        self.encoding = None
        super().__init__(*args, directory=site, **kwargs)

    def translate_path(self, path):
        clean = path.split("?", 1)[0].split("#", 1)[0]
        if clean == "/config" or clean.startswith("/config/"):
            # SimpleHTTPRequestHandler drops "..", so nothing outside the folder is reachable.
            self.directory = self.config
            path = path[len("/config"):] or "/"
        else:
            self.directory = self.site
        return super().translate_path(path)

    def send_head(self):
        # The brotli or gzip file made beside the site's file, when the browser takes that encoding.
        self.encoding = None
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if self.directory == self.site and os.path.isfile(path):
            accepted = [part.split(";")[0].strip() for part in self.headers.get("Accept-Encoding", "").split(",")]
            for encoding, suffix in (("br", ".br"), ("gzip", ".gz")):
                if encoding in accepted and os.path.isfile(path + suffix):
                    return self.send_encoded(path, encoding, suffix)
        return super().send_head()

    def send_encoded(self, path, encoding, suffix):
        self.encoding = encoding
        f = open(path + suffix, "rb")
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        self.end_headers()
        return f

    def end_headers(self):
        clean = self.path.split("?", 1)[0]
        if self.directory == self.site and HASHED.search(clean):
            self.send_header("Cache-Control", "public, max-age=31536000, immutable")
        else:
            # The page, the worker and the configuration: asked again at every visit.
            self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def main():
    site, config = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    port = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    handler = functools.partial(Handler, site=site, config=config)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


main()

#!/usr/bin/env python3
"""Serves the web build and the sample configuration from one origin on 127.0.0.1.

    serve.py SITE_DIR CONFIG_DIR [PORT]

SITE_DIR is served at /, CONFIG_DIR at /config/ (where the page points the game). Port 0 (the default)
picks a free one. The first line printed is the page's address.
"""
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript", ".data": "application/octet-stream"}

    def __init__(self, *args, site, config, **kwargs):
        self.site = site
        self.config = config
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

    def end_headers(self):
        # Every visit gets the newest build.
        self.send_header("Cache-Control", "no-store")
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

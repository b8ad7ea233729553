#!/usr/bin/env python3
"""Serves the built page for trying it locally: the folder's files as they are, or the copy
compressed beside a file (NAME.br, NAME.gz) when the browser takes that encoding, with the MIME
types a browser wants (application/wasm for the game's WebAssembly).

    web/serve.py [--bind ADDRESS] [--port PORT] [FOLDER]

FOLDER defaults to build-web/out; ADDRESS to 127.0.0.1 (this machine only), PORT to 8000 (0
picks a free one). It prints "serving http://ADDRESS:PORT/" once it listens.
"""

import argparse
import http.server
import os
import sys

# Encodings in the order they are preferred, with the suffix of their copy.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".html": "text/html; charset=utf-8",
    ".json": "application/json",
    ".png": "image/png",
}
# Fetched again on every visit: the page and its service worker name everything else.
ALWAYS_FRESH = ("index.html", "sw.js")


def accepted(header):
    """The encodings a request's Accept-Encoding takes (those with q=0 refused)."""
    taken = set()
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        name = fields[0].lower()
        if not name:
            continue
        refused = any(f.replace(" ", "") in ("q=0", "q=0.0", "q=0.00", "q=0.000")
                      for f in fields[1:])
        if not refused:
            taken.add(name)
    return taken


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES)

    def send_head(self):
        # The parent confines the path to the folder; a folder or a missing file is its job.
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            index = os.path.join(path, "index.html")
            if not self.path.split("?", 1)[0].endswith("/") or not os.path.isfile(index):
                return super().send_head()
            path = index
        if not os.path.isfile(path):
            return super().send_head()
        taken = accepted(self.headers.get("Accept-Encoding"))
        chosen, sent = None, path
        for encoding, suffix in ENCODINGS:
            if encoding in taken and os.path.isfile(path + suffix):
                chosen, sent = encoding, path + suffix
                break
        try:
            f = open(sent, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        try:
            size = os.fstat(f.fileno()).st_size
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Length", str(size))
            if chosen:
                self.send_header("Content-Encoding", chosen)
            # Caches must keep the encodings apart.
            self.send_header("Vary", "Accept-Encoding")
            if os.path.basename(path) in ALWAYS_FRESH:
                self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            return f
        except Exception:
            f.close()
            raise

    def log_message(self, format, *args):  # noqa: A002 - the parent's name
        if not self.server.quiet:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder", nargs="?", default=os.path.join("build-web", "out"))
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--quiet", action="store_true", help="log no requests")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        print("serve: no page in %s (build it with scripts/web.sh)" % args.folder, file=sys.stderr)
        return 2
    folder = os.path.realpath(args.folder)

    def handler(*a, **k):
        return PageHandler(*a, directory=folder, **k)

    server = http.server.ThreadingHTTPServer((args.bind, args.port), handler)
    server.quiet = args.quiet
    host, port = server.server_address[:2]
    print("serving http://%s:%d/ from %s" % (host, port, folder), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

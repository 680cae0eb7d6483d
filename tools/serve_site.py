#!/usr/bin/env python3
"""Serves a built site on the loopback interface with the headers a static host should send.

Every answer says Cache-Control: no-cache, as the site's file names carry no version: a browser
then asks whether a file changed (a cheap 304 when it did not) instead of taking a copy from
an older build for fresh. The service worker keeps the copies that make the page fast and
work offline. The module is application/wasm, so browsers compile it while it downloads.
"""
import argparse
import functools
import http.server
import sys


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    """The standard static handler, with the site's types and the revalidation header."""

    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".html": "text/html; charset=utf-8",
        ".js": "text/javascript; charset=utf-8",
        ".css": "text/css; charset=utf-8",
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".png": "image/png",
        ".raw": "application/octet-stream",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()


def main():
    parser = argparse.ArgumentParser(description="Serves SITE on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=8256,
                        help="the port (default 8256; 0: any free one)")
    parser.add_argument("site", metavar="SITE", help="the built site's folder")
    options = parser.parse_args()
    handler = functools.partial(SiteHandler, directory=options.site)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", options.port), handler)
    except OSError as error:
        print(f"serve_site.py: cannot serve on port {options.port}: {error.strerror}",
              file=sys.stderr)
        return 2
    port = server.server_address[1]
    print(f"Serving the flight on http://127.0.0.1:{port}/ (Ctrl-C stops it)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

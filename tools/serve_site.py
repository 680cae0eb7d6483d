#!/usr/bin/env python3
"""Serves a built site on the loopback interface with the headers a static host should send.

Every answer says Cache-Control: no-cache, as the site's file names carry no version: a browser
then asks whether a file changed (a cheap 304 when it did not) instead of taking a copy from
an older build for fresh. The service worker keeps the copies that make the page fast and
work offline. The module is application/wasm, so browsers compile it while it downloads. Every
answer also carries the page's Content-Security-Policy (tools/site_policy.py) and nosniff.

Only regular files whose real path lies inside the site are served, / being index.html: a
symbolic link out of it, a folder or anything else is 404, and a request that is not a plain
HTTP/1 request for a path (no version, a bad or %00 escape) 400. Each connection has its own
thread, a client that sends or reads nothing for a few seconds is dropped, and a burst of
connections waits in a long queue rather than being retried by the clients a second later.
"""
import argparse
import functools
import http.server
import os
import re
import resource
import sys
import urllib.parse

# NOTE: importing a module beside the script would otherwise leave a __pycache__ in tools/.
sys.dont_write_bytecode = True
import site_policy  # noqa: E402

# Seconds a connection may go without a byte read or written before it is dropped.
IDLE_SECONDS = 5
# Connections waiting to be accepted (the kernel caps it at net.core.somaxconn).
QUEUE = 1024


class Refused(Exception):
    """A request answered with `status` and no file."""

    def __init__(self, status):
        super().__init__(status)
        self.status = status


def site_path(root, target):
    """The real path of the file inside `root` that request target `target` names; raises
    Refused(400) for a malformed target, Refused(404) for one naming nothing served."""
    path = target.split("?", 1)[0].split("#", 1)[0]
    bad_escape = re.search(r"%(?![0-9A-Fa-f]{2})", path)
    if not path.isascii() or not path.startswith("/") or bad_escape:
        raise Refused(400)
    try:
        name = urllib.parse.unquote_to_bytes(path).decode("utf-8")
    except UnicodeDecodeError:
        raise Refused(400) from None
    if any(ord(char) < 0x20 or ord(char) == 0x7F for char in name):
        raise Refused(400)
    parts = [part for part in name.split("/") if part not in ("", ".")]
    real = os.path.realpath(os.path.join(root, *(parts or ["index.html"])))
    if (parts and name.endswith("/")) or os.path.commonpath([root, real]) != root or \
            not os.path.isfile(real):
        raise Refused(404)
    return real


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    """The standard static handler, for the site's files only, with the site's types and
    headers."""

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
    # A line without a version is answered as HTTP/1.0 (with a status line), and refused.
    default_request_version = "HTTP/1.0"
    timeout = IDLE_SECONDS

    def __init__(self, *args, policy, **kwargs):
        self.policy = policy
        super().__init__(*args, **kwargs)

    def parse_request(self):
        if not super().parse_request():
            return False
        if len(self.requestline.split()) != 3:
            self.send_error(400, "Bad request line")
            return False
        return True

    def send_head(self):
        try:
            self.served = site_path(self.directory, self.path)
        except Refused as refused:
            self.send_error(refused.status)
            return None
        return super().send_head()

    def translate_path(self, path):
        return self.served

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Content-Security-Policy", self.policy())
        super().end_headers()


class SitePolicy:
    """The policy for the site's index.html as it is now, worked out again when it changes."""

    def __init__(self, root):
        self.page = os.path.join(root, "index.html")
        self.seen = None
        self.policy = site_policy.policy_for("")

    def __call__(self):
        try:
            stat = os.stat(self.page)
            if (stat.st_mtime_ns, stat.st_size) != self.seen:
                with open(self.page, encoding="utf-8", errors="replace") as file:
                    self.policy = site_policy.policy_for(file.read())
                self.seen = (stat.st_mtime_ns, stat.st_size)
        except OSError:
            pass
        return self.policy


class SiteServer(http.server.ThreadingHTTPServer):
    """A thread for each connection, a long queue of connections, quiet about lost clients."""

    request_queue_size = QUEUE

    def handle_error(self, request, client_address):
        # NOTE: a client gone or silent past the timeout is its own affair, not the server's.
        if not isinstance(sys.exc_info()[1], OSError):
            super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description="Serves SITE on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=8256,
                        help="the port (default 8256; 0: any free one)")
    parser.add_argument("site", metavar="SITE", help="the built site's folder")
    options = parser.parse_args()
    root = os.path.realpath(options.site)
    if not os.path.isdir(root):
        print(f"serve_site.py: {options.site} is not a folder", file=sys.stderr)
        return 2
    # Each connection holds a descriptor until it ends or its client is dropped.
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    handler = functools.partial(SiteHandler, directory=root, policy=SitePolicy(root))
    try:
        server = SiteServer(("127.0.0.1", options.port), handler)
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

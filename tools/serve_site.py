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
Several worker processes take connections from that one queue, as a process runs one thread of
Python at a time; the first process only starts and ends them, and ends when one of them does.
"""
import argparse
import functools
import http.server
import os
import re
import resource
import signal
import sys
import traceback
import urllib.parse

# NOTE: importing a module beside the script would otherwise leave a __pycache__ in tools/.
sys.dont_write_bytecode = True
import site_policy  # noqa: E402

# Seconds a connection may go without a byte read or written before it is dropped.
IDLE_SECONDS = 5
# Connections waiting to be accepted (the kernel caps it at net.core.somaxconn).
QUEUE = 1024
# Worker processes at most; never fewer than two, so that one busy worker does not hold the rest.
WORKERS = 8
# The signals that stop the server.
STOPS = {signal.SIGINT, signal.SIGTERM}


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

    def server_activate(self):
        super().server_activate()
        self.owner = os.getpid()
        # NOTE: every worker wakes for a connection; those that lose it find nothing to accept
        # (which socketserver passes over) instead of blocking in accept().
        self.socket.setblocking(False)

    def service_actions(self):
        # A worker whose first process was killed outright ends within a poll of serving alone.
        if os.getppid() != self.owner:
            os._exit(1)

    def handle_error(self, request, client_address):
        # NOTE: a client gone or silent past the timeout is its own affair, not the server's.
        if not isinstance(sys.exc_info()[1], OSError):
            super().handle_error(request, client_address)


def stop(signum, frame):
    """Ends the first process's wait for its workers, as Ctrl-C does."""
    raise KeyboardInterrupt


def work(server):
    """Serves on `server` in a worker process until the first process ends it; never returns."""
    try:
        # The first process ends the workers, Ctrl-C at a terminal included.
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        signal.signal(signal.SIGTERM, signal.SIG_DFL)
        signal.pthread_sigmask(signal.SIG_UNBLOCK, STOPS)
        server.serve_forever()
    except BaseException:
        traceback.print_exc()
    finally:
        os._exit(1)


def serve(server, count):
    """Serves on the listening `server` from `count` worker processes, saying where once they
    all run, until SIGINT or SIGTERM (exit status 0) or the end of a worker (1), each worker
    ended and waited for."""
    signal.signal(signal.SIGTERM, stop)
    workers = []
    code = 0
    try:
        # A signal waits until a new worker has its own handlers, and this process has the pid.
        signal.pthread_sigmask(signal.SIG_BLOCK, STOPS)
        for _ in range(count):
            pid = os.fork()
            if pid == 0:
                work(server)
            workers.append(pid)
        signal.pthread_sigmask(signal.SIG_UNBLOCK, STOPS)
        print(f"Serving the flight on http://127.0.0.1:{server.server_address[1]}/ "
              "(Ctrl-C stops it)", flush=True)
        pid, status = os.wait()
        workers.remove(pid)
        print(f"serve_site.py: worker {pid} ended with status "
              f"{os.waitstatus_to_exitcode(status)}; stopping", file=sys.stderr)
        code = 1
    except KeyboardInterrupt:
        pass
    finally:
        for signum in STOPS:
            signal.signal(signum, signal.SIG_IGN)
        for pid in workers:
            # NOTE: a signal just after os.wait() returned leaves the worker it reaped listed.
            try:
                os.kill(pid, signal.SIGTERM)
                os.waitpid(pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass
        server.server_close()
    return code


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
    return serve(server, max(2, min(WORKERS, len(os.sched_getaffinity(0)))))


if __name__ == "__main__":
    sys.exit(main())

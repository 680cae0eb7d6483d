#!/usr/bin/env python3
"""tools/serve_site.py against what a hostile client sends, on a small site of its own.

  serve_site_requests_test.py SERVER refusals   paths out of the site and malformed requests
  serve_site_requests_test.py SERVER load       a burst of connections, and clients that stall
  serve_site_requests_test.py SERVER stop       its worker processes, ended with it
"""
import asyncio
import os
import resource
import signal
import socket
import subprocess
import sys
import tempfile
import time

# Bounds far above what the server needs on an idle machine, for a busy one.
BURST = 1000
BURST_BOUND_SECONDS = 10
PROMPT_BOUND_SECONDS = 3
DROP_BOUND_SECONDS = 30
STOP_BOUND_SECONDS = 20


def start(server, site, log, **popen):
    """The server on SITE at a free port, its log in the file `log`: (process, port)."""
    process = subprocess.Popen([sys.executable, server, "--port", "0", site],
                               stdout=subprocess.PIPE, stderr=log, text=True, **popen)
    line = process.stdout.readline()
    prefix = "Serving the flight on http://127.0.0.1:"
    if not line.startswith(prefix):
        sys.exit(f"the server did not say where it serves: {line!r}")
    return process, int(line[len(prefix):].split("/", 1)[0])


def exchange(port, raw, timeout=PROMPT_BOUND_SECONDS * 5):
    """The whole answer to the bytes `raw` sent as they are."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as connection:
        connection.sendall(raw)
        answer = b""
        while chunk := connection.recv(65536):
            answer += chunk
    return answer


def status(answer):
    """The status code of an answer, 0 when it has no HTTP/1 status line."""
    words = answer.split(b"\r\n", 1)[0].split()
    return int(words[1]) if len(words) > 1 and words[0].startswith(b"HTTP/1.") else 0


def refusals(port, outside):
    failures = []
    # The request line's target | the status wanted.
    for target, wanted in [
        ("/", 200), ("/index.html?v=2#top", 200), ("/inner.js", 200), ("/%69ndex.html", 200),
        ("/out.txt", 404),            # a symbolic link to a file outside the site
        ("/outdir/secret.txt", 404),  # through a symbolic link to a folder outside
        ("/../" + os.path.basename(outside) + "/secret.txt", 404),
        ("/%2e%2e/" + os.path.basename(outside) + "/secret.txt", 404),
        ("/sub", 404), ("/sub/", 404), ("/inner.js/", 404), ("/missing.js", 404),
        ("/index.html%00", 400), ("/%00", 400), ("/%zz", 400), ("/%4", 400), ("/%ff", 400),
        ("/a%0ab", 400), ("index.html", 400), ("*", 400),
    ]:
        got = status(exchange(port, f"GET {target} HTTP/1.0\r\n\r\n".encode()))
        if got != wanted:
            failures.append(f"GET {target}: {got}, not {wanted}")
    # Request lines that are not HTTP/1 requests.
    for line in [b"GET /", b"HELLO", b"GET / HTTP/1.0 extra", b"GET / HTTP/9.x", b"\x16\x03\x01"]:
        got = status(exchange(port, line + b"\r\n\r\n"))
        if got != 400:
            failures.append(f"{line!r}: {got}, not 400")
    return failures


async def timed_get(port, name):
    """Seconds from connecting to the whole answer to GET /NAME, and the answer's status (0 for
    a connection refused, reset or unanswered long past the bound)."""
    begun = time.monotonic()

    async def get():
        reader, writer = await asyncio.open_connection("127.0.0.1", port)
        writer.write(f"GET /{name} HTTP/1.0\r\n\r\n".encode())
        answer = await reader.read()
        writer.close()
        return status(answer)

    try:
        code = await asyncio.wait_for(get(), 2 * BURST_BOUND_SECONDS)
    except (OSError, asyncio.TimeoutError):
        code = 0
    return time.monotonic() - begun, code


async def burst(port):
    results = await asyncio.gather(*(timed_get(port, "index.html") for _ in range(BURST)))
    return sorted(seconds for seconds, _ in results), [code for _, code in results if code != 200]


def load(port, size):
    failures = []
    seconds, bad = asyncio.run(burst(port))
    print(f"# {BURST} parallel requests: median {seconds[len(seconds) // 2] * 1000:.0f} ms, "
          f"slowest {seconds[-1] * 1000:.0f} ms")
    if bad or seconds[-1] > BURST_BOUND_SECONDS:
        failures.append(f"the burst: {len(bad)} not 200, slowest {seconds[-1]:.1f} s")

    # Clients that send nothing, and one that asks for a large file and reads nothing.
    idle = [socket.create_connection(("127.0.0.1", port)) for _ in range(50)]
    stalled = socket.create_connection(("127.0.0.1", port))
    stalled.sendall(b"GET /large.bin HTTP/1.0\r\n\r\n")
    seconds, code = asyncio.run(timed_get(port, "index.html"))
    print(f"# a request beside 50 idle clients and a stalled one: {seconds * 1000:.0f} ms")
    if code != 200 or seconds > PROMPT_BOUND_SECONDS:
        failures.append(f"beside idle clients: {code} after {seconds:.1f} s")
    begun = time.monotonic()
    for connection in idle:
        connection.settimeout(DROP_BOUND_SECONDS)
        try:
            if connection.recv(1) != b"":
                failures.append("an idle client was sent something")
        except TimeoutError:
            failures.append(f"an idle client was not dropped within {DROP_BOUND_SECONDS} s")
        except ConnectionResetError:
            pass
        connection.close()
    print(f"# idle clients dropped after {time.monotonic() - begun:.1f} s")
    # The stalled client connected just after the idle ones, so it is dropped moments after them:
    # once it is, reading takes what the buffers held, then the end.
    time.sleep(3)
    received = 0
    stalled.settimeout(DROP_BOUND_SECONDS)
    try:
        while chunk := stalled.recv(1 << 20):
            received += len(chunk)
    except (TimeoutError, ConnectionResetError):
        pass
    stalled.close()
    if received >= size:
        failures.append("a client that read nothing was sent the whole large file")
    return failures


def process_state(pid):
    """The state letter of process `pid` and its parent's pid; ("", 0) for no such process."""
    try:
        with open(f"/proc/{pid}/stat") as file:
            fields = file.read().rsplit(")", 1)[1].split()
    except (FileNotFoundError, ProcessLookupError):
        return "", 0
    return fields[0], int(fields[1])


def children(pid):
    """The pids of the processes whose parent is `pid`."""
    return [int(entry) for entry in os.listdir("/proc")
            if entry.isdigit() and process_state(entry)[1] == pid]


def stops(server, site):
    failures = []
    # NOTE: a test run in the background of a shell ignores SIGINT, and so would the server.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    # What ends the server | how, given the server and its workers | its exit status wanted.
    for what, end, wanted in [
        ("SIGTERM", lambda process, workers: process.terminate(), 0),
        ("SIGINT", lambda process, workers: process.send_signal(signal.SIGINT), 0),
        ("Ctrl-C, to every process", lambda process, workers: os.killpg(process.pid,
                                                                         signal.SIGINT), 0),
        ("a worker killed", lambda process, workers: os.kill(workers[0], signal.SIGKILL), 1),
        ("the server killed", lambda process, workers: process.kill(), -signal.SIGKILL),
    ]:
        with tempfile.TemporaryFile("w+") as log:
            process, port = start(server, site, log, start_new_session=True)
            workers = children(process.pid)
            got = status(exchange(port, b"GET / HTTP/1.0\r\n\r\n"))
            if len(workers) < 2 or got != 200:
                failures.append(f"{what}: {len(workers)} workers, GET / {got}")
                process.kill()
                process.wait()
                continue
            end(process, workers)
            try:
                code = process.wait(timeout=STOP_BOUND_SECONDS)
            except subprocess.TimeoutExpired:
                process.kill()
                code = "none, still running"
            if code != wanted:
                failures.append(f"{what}: exit status {code}, not {wanted}")
            deadline = time.monotonic() + STOP_BOUND_SECONDS
            while (left := [pid for pid in workers if process_state(pid)[0] not in ("", "Z")]) \
                    and time.monotonic() < deadline:
                time.sleep(0.1)
            for pid in left:
                failures.append(f"{what}: worker {pid} outlived the server")
                os.kill(pid, signal.SIGKILL)
            log.seek(0)
            if "Traceback" in (errors := log.read()):
                failures.append(f"{what}: the server wrote a traceback:\n{errors}")
    return failures


def main():
    server, group = sys.argv[1], sys.argv[2]
    # The client side of the burst holds a socket per request.
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 8192), hard))
    with tempfile.TemporaryDirectory() as scratch:
        site = os.path.join(scratch, "site")
        outside = os.path.join(scratch, "outside")
        os.makedirs(os.path.join(site, "sub"))
        os.makedirs(outside)
        files = {"index.html": b"<!DOCTYPE html>\n", "inner.js": b"'use strict';\n",
                 "sub/index.html": b"<!DOCTYPE html>\n"}
        for name, data in files.items():
            with open(os.path.join(site, name), "wb") as file:
                file.write(data)
        with open(os.path.join(outside, "secret.txt"), "w") as file:
            file.write("secret\n")
        os.symlink(os.path.join(outside, "secret.txt"), os.path.join(site, "out.txt"))
        os.symlink(outside, os.path.join(site, "outdir"))
        size = 64 << 20
        with open(os.path.join(site, "large.bin"), "wb") as file:
            file.truncate(size)
        if group == "stop":
            failures = stops(server, site)
        else:
            with open(os.path.join(scratch, "log"), "w+") as log:
                process, port = start(server, site, log)
                try:
                    failures = refusals(port, outside) if group == "refusals" else \
                        load(port, size)
                finally:
                    process.terminate()
                    process.wait(timeout=30)
                log.seek(0)
                errors = log.read()
            if "Traceback" in errors:
                failures.append(f"the server wrote a traceback:\n{errors}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

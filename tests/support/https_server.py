#!/usr/bin/env python3
"""A scriptable HTTP(S) server on 127.0.0.1 for the tests.

Every request looks its path up in the routes, which are read afresh on each
request, so a test may change them at any time. A route is a JSON object:

  status           reply status (200)
  body             body text, sent as UTF-8 ("")
  body_b64         body bytes in base64 (instead of "body")
  content_type     Content-Type ("text/plain; charset=utf-8")
  send_length      send Content-Length (true); false gives a body that ends
                   when the connection closes
  location         a Location header (a redirect, with a 3xx status)
  headers          further headers, {"Name": "value"}
  delay_headers    seconds to wait before the status line
  stall_at         body bytes sent before a stall (0)
  stall_seconds    length of that stall in seconds (0: none)
  cut_after        body bytes sent before the connection is dropped
  trickle_seconds  the body in pieces of trickle_bytes (1), this many seconds
                   apart (0: all at once), as a server that is slow but
                   never stalls; a stall_at still stalls there
  icy_file         ICY mode: an MP3 file streamed in a loop, without end;
                   requests that send "Icy-MetaData: 1" get icy-metaint and
                   a StreamTitle block after every icy_metaint bytes
  icy_title        the StreamTitle, re-read from the routes for every block
  icy_metaint      audio bytes between metadata blocks (8192)
  icy_rate         audio bytes a second, like a live stream (0: as fast as
                   the client reads; kernel buffers then hold a few hundred
                   kB, which delays a title change that much)

Unknown paths get 404. Every request is logged (path and headers).

As a program:
  https_server.py --routes FILE [--log FILE] [--port-file FILE]
                  [--mode tls|plain|rogue] [--ca-dir DIR] [--port N]
listens on port N (0, the default: any free port),
prints "PORT <n>" on standard output once it listens (and writes <n> to the
port file), and appends one block per request to the log file: the path,
"Name: value" header lines, then a blank line.

As a module (PYTHONPATH=tests/support):
  with TestServer() as server:          # mode="tls" | "plain" | "rogue"
      server.set_route("/radios.txt", body="Uno:\\nhttp://x\\n")
      url = server.url("/radios.txt")
      server.requests()                 # [{"path": ..., "headers": {...}}]
"""

import argparse
import base64
import http.server
import json
import os
import socket
import socketserver
import ssl
import sys
import threading
import time

DEFAULT_CONTENT_TYPE = "text/plain; charset=utf-8"


def default_ca_dir():
    return os.path.join(os.environ.get("ORVANE_TEST_DATA", "test-data"), "ca")


def test_ca_file():
    """The authority that signed the tls mode's certificate, for
    ORVANE_CA_FILE."""
    return os.path.join(default_ca_dir(), "ca.pem")


class FileRoutes:
    """Routes kept in a JSON file that the test rewrites."""

    def __init__(self, path):
        self.path = path

    def get(self, path):
        try:
            with open(self.path, encoding="utf-8") as f:
                return json.load(f).get(path)
        except (OSError, ValueError):
            return None


class MemoryRoutes:
    """Routes set through the module API."""

    def __init__(self):
        self._lock = threading.Lock()
        self._routes = {}

    def set(self, path, route):
        with self._lock:
            self._routes[path] = dict(route)

    def get(self, path):
        with self._lock:
            route = self._routes.get(path)
            return dict(route) if route is not None else None


class RequestLog:
    def __init__(self, path=None):
        self._lock = threading.Lock()
        self._entries = []
        self._path = path

    def add(self, path, headers):
        entry = {"path": path, "headers": headers}
        with self._lock:
            self._entries.append(entry)
            if self._path:
                # One block per request: the path, "Name: value" lines, a
                # blank line; bytes as they came (http.server reads Latin-1).
                block = path + "\n" + "".join(
                    "{}: {}\n".format(k, v) for k, v in headers.items()) + "\n"
                with open(self._path, "a", encoding="latin-1", errors="replace") as f:
                    f.write(block)

    def entries(self):
        with self._lock:
            return list(self._entries)


def route_body(route):
    if "body_b64" in route:
        return base64.b64decode(route["body_b64"])
    return route.get("body", "").encode("utf-8")


def mp3_audio(path):
    """The file's bytes without a leading ID3v2 tag, so the loop seams hold
    audio frames only."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:3] == b"ID3" and len(data) >= 10:
        size = 0
        for b in data[6:10]:
            size = (size << 7) | (b & 0x7F)
        data = data[10 + size:]
    return data or b"\0"


def icy_block(title):
    text = "StreamTitle='{}';".format(title).encode("utf-8")
    blocks = (len(text) + 15) // 16
    return bytes([blocks]) + text.ljust(blocks * 16, b"\0")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "OrvaneTestServer"

    def log_message(self, format, *args):  # keep test output quiet
        pass

    dropped = False

    def do_GET(self):
        self.close_connection = True
        headers = {k: v for k, v in self.headers.items()}
        self.server.request_log.add(self.path, headers)
        route = self.server.routes.get(self.path)
        try:
            if route is None:
                self.reply({"status": 404, "body": "not found"})
            elif route.get("icy_file"):
                self.stream_icy(route)
            else:
                self.reply(route)
        except (OSError, ssl.SSLError):
            pass  # the client went away

    def reply(self, route):
        body = route_body(route)
        if route.get("delay_headers"):
            time.sleep(float(route["delay_headers"]))
        self.send_response(int(route.get("status", 200)))
        self.send_header("Content-Type", route.get("content_type", DEFAULT_CONTENT_TYPE))
        if route.get("send_length", True):
            self.send_header("Content-Length", str(len(body)))
        if route.get("location"):
            self.send_header("Location", route["location"])
        for name, value in route.get("headers", {}).items():
            self.send_header(name, value)
        self.send_header("Connection", "close")
        self.end_headers()

        cut = route.get("cut_after")
        stall_at = int(route.get("stall_at", 0))
        stall = float(route.get("stall_seconds", 0))
        sent = body if cut is None else body[: int(cut)]
        trickle = float(route.get("trickle_seconds", 0))
        chunk = int(route.get("trickle_bytes", 1)) if trickle > 0 else max(len(sent), 1)
        pos = 0
        stalled = stall <= 0
        while pos < len(sent) or not stalled:
            if not stalled and pos >= stall_at:
                self.wfile.flush()
                time.sleep(stall)
                stalled = True
                continue
            end = min(pos + chunk, len(sent))
            if not stalled:
                end = min(end, stall_at)
            self.wfile.write(sent[pos:end])
            self.wfile.flush()
            pos = end
            if trickle > 0:
                time.sleep(trickle)
        self.wfile.flush()
        if cut is not None:
            self.dropped = True

    def stream_icy(self, route):
        audio = mp3_audio(route["icy_file"])
        wants_meta = self.headers.get("Icy-MetaData", "").strip() == "1"
        metaint = int(route.get("icy_metaint", 8192))
        self.send_response(200)
        self.send_header("Content-Type", "audio/mpeg")
        self.send_header("icy-name", "Orvane Test Radio")
        if wants_meta:
            self.send_header("icy-metaint", str(metaint))
        self.send_header("Connection", "close")
        self.end_headers()
        rate = float(route.get("icy_rate", 0))
        started = time.monotonic()
        sent = 0
        pos = 0
        while True:
            if rate > 0:
                ahead = sent / rate - (time.monotonic() - started)
                if ahead > 0:
                    time.sleep(ahead)
            sent += metaint
            chunk = bytearray()
            while len(chunk) < metaint:
                take = audio[pos: pos + metaint - len(chunk)]
                chunk += take
                pos = (pos + len(take)) % len(audio)
            self.wfile.write(bytes(chunk))
            if wants_meta:
                current = self.server.routes.get(self.path) or route
                self.wfile.write(icy_block(current.get("icy_title", "")))
            self.wfile.flush()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, routes, request_log, ssl_context, port=0):
        self.routes = routes
        self.request_log = request_log
        self.ssl_context = ssl_context
        super().__init__(("127.0.0.1", port), Handler)

    def finish_request(self, request, client_address):
        # The TLS handshake runs in the connection's own thread, so a client
        # that rejects the certificate or never speaks blocks nobody else.
        if self.ssl_context is not None:
            try:
                request = self.ssl_context.wrap_socket(request, server_side=True)
            except (OSError, ssl.SSLError):
                return
        handler = self.RequestHandlerClass(request, client_address, self)
        if isinstance(request, ssl.SSLSocket) and not handler.dropped:
            try:
                request.settimeout(2)
                request.unwrap()  # close_notify: the body ended on purpose
            except (OSError, ssl.SSLError, ValueError):
                pass
        # A dropped connection ends here without close_notify.
        request.close()

    def handle_error(self, request, client_address):
        pass


def make_context(mode, ca_dir):
    if mode == "plain":
        return None
    name = "rogue" if mode == "rogue" else "server"
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(ca_dir, name + ".pem"), os.path.join(ca_dir, name + ".key"))
    return context


class TestServer:
    """The server in a thread of the calling Python process."""

    def __init__(self, mode="tls", ca_dir=None):
        self.mode = mode
        self._routes = MemoryRoutes()
        self._log = RequestLog()
        self._server = Server(self._routes, self._log, make_context(mode, ca_dir or default_ca_dir()))
        self.port = self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    @property
    def base(self):
        scheme = "http" if self.mode == "plain" else "https"
        return "{}://127.0.0.1:{}".format(scheme, self.port)

    def url(self, path):
        return self.base + path

    def set_route(self, path, **route):
        if isinstance(route.get("body"), bytes):
            route["body_b64"] = base64.b64encode(route.pop("body")).decode("ascii")
        self._routes.set(path, route)

    def requests(self):
        return self._log.entries()

    def stop(self):
        self._server.shutdown()
        self._server.server_close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--routes", required=True)
    parser.add_argument("--log")
    parser.add_argument("--port-file")
    parser.add_argument("--mode", choices=["tls", "plain", "rogue"], default="tls")
    parser.add_argument("--ca-dir", default=default_ca_dir())
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()

    server = Server(FileRoutes(args.routes), RequestLog(args.log), make_context(args.mode, args.ca_dir),
                    args.port)
    port = server.server_address[1]
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(str(port))
        os.replace(tmp, args.port_file)
    print("PORT", port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())

"""A tiny HTTP server on 127.0.0.1 that answers from a folder of canned answers.

The folder holds answers.txt, one "TARGET FILE" pair a line ("#" starts a comment):
TARGET is the request target exactly as sent ("*" matches every target not listed),
FILE names a file in the folder. A FILE ending in ".http" is sent byte for byte as the
whole answer (status line, headers, body) and the connection is closed afterwards;
any other file is sent as the body of a "200 OK". Two FILE names do not name a file:
"!close" closes the connection without answering, "!hang" keeps it open without
answering until the server stops. A target without an answer gets "404 Not Found".
Besides the requests it keeps the address each came from (take_visits), for tests
that tell which proxy a request went through.
"""

import http.server
import os
import socketserver
import threading

CONTENT_TYPES = {".xml": "text/xml", ".json": "application/json", ".txt": "text/plain"}


def read_answers(folder):
    answers = {}
    with open(os.path.join(folder, "answers.txt"), encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split()
            if len(parts) != 2:
                raise ValueError(f"{folder}/answers.txt:{number}: expected TARGET FILE")
            answers[parts[0]] = parts[1]
    return answers


class CannedServer:
    def __init__(self, folder):
        self.folder = folder
        self.answers = read_answers(folder)
        self.requests = []  # "METHOD TARGET" of every request, in order
        self.visits = []  # (client address, "METHOD TARGET") of every request, in order
        self.stopping = threading.Event()
        self._lock = threading.Lock()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                with server._lock:
                    server.requests.append(f"{self.command} {self.path}")
                    server.visits.append((self.client_address[0], f"{self.command} {self.path}"))
                name = server.answers.get(self.path, server.answers.get("*"))
                if name == "!close":
                    self.close_connection = True
                    return
                if name == "!hang":
                    server.stopping.wait(60)
                    self.close_connection = True
                    return
                if name is None:
                    self._send(404, b"not found\n", "text/plain")
                    return
                with open(os.path.join(server.folder, name), "rb") as f:
                    body = f.read()
                if name.endswith(".http"):
                    self.wfile.write(body)
                    self.close_connection = True
                    return
                self._send(200, body, CONTENT_TYPES.get(os.path.splitext(name)[1], "application/octet-stream"))

            do_HEAD = do_GET
            do_POST = do_GET

            def _send(self, status, body, content_type):
                self.send_response(status)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
            daemon_threads = True
            allow_reuse_address = True

        self._httpd = Server(("127.0.0.1", 0), Handler)
        self.port = self._httpd.server_address[1]
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()

    def take_requests(self):
        with self._lock:
            taken, self.requests = self.requests, []
        return taken

    def take_visits(self):
        """The visits since the last call; take_requests keeps its own list."""
        with self._lock:
            taken, self.visits = self.visits, []
        return taken

    def stop(self):
        self.stopping.set()
        self._httpd.shutdown()
        self._httpd.server_close()

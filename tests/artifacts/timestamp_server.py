# SPDX-License-Identifier: MIT
"""A throw-away RFC 3161 timestamp authority on loopback, for the signing test.

usage: timestamp_server.py OPENSSL_TS_CONFIG
Prints the port it listens on, then answers each POSTed query with `openssl ts -reply`.
"""
import http.server
import os
import subprocess
import sys
import tempfile

CONFIG = sys.argv[1]


class TimestampHandler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers["Content-Length"]))
        with tempfile.TemporaryDirectory() as work:
            query_file = os.path.join(work, "query")
            reply_file = os.path.join(work, "reply")
            with open(query_file, "wb") as f:
                f.write(query)
            subprocess.run(["openssl", "ts", "-reply", "-config", CONFIG,
                            "-queryfile", query_file, "-out", reply_file],
                           check=True, capture_output=True)
            with open(reply_file, "rb") as f:
                reply = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), TimestampHandler)
print(server.server_address[1], flush=True)
server.serve_forever()

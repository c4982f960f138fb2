#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""An npm registry that knows no package, on 127.0.0.1: every request is answered 404 at once
and written to LOG, one line each ("METHOD PATH"), so that a check can hold that npm asked
nothing, where a closed port would only show that npm gave up. Writes its URL to URL-FILE once
it listens; runs until it is ended.
usage: registry_standin.py LOG URL-FILE"""

import http.server
import os
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    def answer(self):
        with open(sys.argv[1], "a", encoding="utf-8") as log:
            log.write(f"{self.command} {self.path}\n")
        body = b'{"error":"not found"}'
        self.send_response(404)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    do_GET = do_HEAD = do_PUT = do_POST = do_DELETE = answer

    def log_message(self, format, *args):  # the LOG is the record; stderr stays quiet
        pass


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.split("usage: ")[1])
    open(sys.argv[1], "w", encoding="utf-8").close()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    partial = sys.argv[2] + ".partial"
    with open(partial, "w", encoding="utf-8") as url:
        url.write(f"http://127.0.0.1:{server.server_address[1]}/\n")
    os.replace(partial, sys.argv[2])  # whole or absent, for the reader that waits on it
    server.serve_forever()


if __name__ == "__main__":
    main()

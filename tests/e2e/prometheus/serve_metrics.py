#!/usr/bin/python3
"""Serves one metrics file at /metrics on a loopback port of its own, as an
exporter that speaks OpenMetrics does: as application/openmetrics-text where
the scraper's Accept header asks for it, as the text format otherwise. Writes
the port it took to PORT_FILE and each request's Accept header to its
standard error.

usage: serve_metrics.py METRICS_FILE PORT_FILE
"""
import http.server
import os
import sys

OPENMETRICS = "application/openmetrics-text; version=1.0.0; charset=utf-8"
TEXT = "text/plain; version=0.0.4; charset=utf-8"


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path != "/metrics":
            self.send_error(404)
            return
        accept = self.headers.get("Accept", "")
        sys.stderr.write("accept: %s\n" % accept)
        sys.stderr.flush()
        with open(sys.argv[1], "rb") as metrics:
            body = metrics.read()
        self.send_response(200)
        self.send_header("Content-Type", OPENMETRICS if "application/openmetrics-text" in accept else TEXT)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[2] + ".new", "w") as port:
    port.write("%d\n" % server.server_address[1])
os.rename(sys.argv[2] + ".new", sys.argv[2])
server.serve_forever()

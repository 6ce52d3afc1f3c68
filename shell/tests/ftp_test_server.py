#!/usr/bin/env python3
"""A small FTP server for the upload tests: one account ("trader",
"s3cret") whose home is the given folder. It writes its port to the port file
once it listens and stops when its standard input closes."""
import argparse
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--home", required=True)
parser.add_argument("--port-file", required=True)
args = parser.parse_args()

authorizer = DummyAuthorizer()
authorizer.add_user("trader", "s3cret", args.home, perm="elradfmwMT")
handler = FTPHandler
handler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), handler)
port = server.socket.getsockname()[1]

thread = threading.Thread(target=server.serve_forever, kwargs={"timeout": 0.2}, daemon=True)
thread.start()
with open(args.port_file + ".tmp", "w") as f:
    f.write(str(port))
os.rename(args.port_file + ".tmp", args.port_file)
sys.stdin.read()
server.close_all()

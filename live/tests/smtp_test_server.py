#!/usr/bin/env python3
"""A small SMTP server for the mail tests: AUTH LOGIN with one account,
STARTTLS when given a certificate, and a JSON record of each session's
authentication and message written to the output folder. It writes its port
to the port file once it listens and stops when its standard input closes."""
import argparse
import json
import os
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

parser = argparse.ArgumentParser()
parser.add_argument("--out", required=True)
parser.add_argument("--port-file", required=True)
parser.add_argument("--cert")
parser.add_argument("--key")
args = parser.parse_args()

events = []


def record(kind, **fields):
    fields["kind"] = kind
    events.append(fields)
    with open(os.path.join(args.out, "events.json"), "w") as f:
        json.dump(events, f)


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login == b"trader"
          and auth_data.password == b"s3cret")
    record("auth", mechanism=mechanism, tls=session.ssl is not None, ok=ok)
    return AuthResult(success=ok, handled=False)


class Handler:
    async def handle_DATA(self, server, session, envelope):
        record("message", tls=session.ssl is not None, authenticated=bool(session.authenticated),
               mail_from=envelope.mail_from, rcpt=envelope.rcpt_tos,
               content=envelope.content.decode("utf-8", "replace"))
        return "250 OK"


probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()

context = None
if args.cert:
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)

controller = Controller(Handler(), hostname="127.0.0.1", port=port, authenticator=authenticator,
                        auth_require_tls=False, tls_context=context, require_starttls=False)
controller.start()
with open(args.port_file + ".tmp", "w") as f:
    f.write(str(port))
os.rename(args.port_file + ".tmp", args.port_file)
sys.stdin.read()
controller.stop()

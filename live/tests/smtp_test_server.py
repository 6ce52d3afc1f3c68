#!/usr/bin/env python3
"""A small SMTP server for the mail tests: AUTH LOGIN with one account,
STARTTLS when given a certificate, and a JSON record of each session's
authentication and message written to the output folder: the message as the
server reads it ("content"), and the bytes of DATA as they came over the wire,
line ends and doubled dots included, up to the final "." line, in the file
named by "data_file" (message-1.data, message-2.data, ...). It writes its port
to the port file once it listens and stops when its standard input closes."""
import argparse
import json
import os
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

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


class WireTap:
    """Stands in for the session's reader during DATA and keeps every byte read."""

    def __init__(self, reader, kept):
        self._reader = reader
        self._kept = kept

    def __getattr__(self, name):
        return getattr(self._reader, name)

    async def readuntil(self, separator=b"\n"):
        line = await self._reader.readuntil(separator)
        self._kept.extend(line)
        return line

    async def read(self, n=-1):
        data = await self._reader.read(n)
        self._kept.extend(data)
        return data


class RecordingSMTP(SMTP):
    async def smtp_DATA(self, arg):
        reader = self._reader
        self.wire_data = bytearray()
        self._reader = WireTap(reader, self.wire_data)
        try:
            await super().smtp_DATA(arg)
        finally:
            self._reader = reader


class RecordingController(Controller):
    def factory(self):
        return RecordingSMTP(self.handler, **self.SMTP_kwargs)


class Handler:
    messages = 0

    async def handle_DATA(self, server, session, envelope):
        Handler.messages += 1
        data_file = "message-%d.data" % Handler.messages
        with open(os.path.join(args.out, data_file), "wb") as f:
            f.write(bytes(server.wire_data))
        record("message", tls=session.ssl is not None, authenticated=bool(session.authenticated),
               mail_from=envelope.mail_from, rcpt=envelope.rcpt_tos,
               content=envelope.content.decode("utf-8", "replace"), data_file=data_file)
        return "250 OK"


probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()

context = None
if args.cert:
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)

controller = RecordingController(Handler(), hostname="127.0.0.1", port=port, authenticator=authenticator,
                        auth_require_tls=False, tls_context=context, require_starttls=False)
controller.start()
with open(args.port_file + ".tmp", "w") as f:
    f.write(str(port))
os.rename(args.port_file + ".tmp", args.port_file)
sys.stdin.read()
controller.stop()

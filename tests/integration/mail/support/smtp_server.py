#!/usr/bin/python3
"""A real SMTP server for the mail tests: AUTH PLAIN/LOGIN against one user, STARTTLS (or implicit
TLS, or no TLS at all), delivery into a maildir with the envelope sender as Return-Path.

Every command line the client sends is appended to --log ("C: LINE", AUTH arguments masked), so a
test can show what the client did and did not try. Prints READY once it listens.

  --mode starttls | implicit | plain   what the server offers
  --hold-data                          accept DATA, then never answer it (for kill tests)
  --drop-data                          close the connection in the middle of DATA
  --no-auth                            with implicit TLS: offer no AUTH, take mail from anyone
"""
import argparse
import logging
import asyncio
import os
import ssl
import sys
import time
import uuid

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--mode", choices=["starttls", "implicit", "plain"], default="starttls")
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--maildir", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--hold-data", action="store_true")
    p.add_argument("--drop-data", action="store_true")
    p.add_argument("--no-auth", action="store_true", help="offer no AUTH at all")
    return p.parse_args()


ARGS = parse_args()


def log(line):
    with open(ARGS.log, "a", encoding="utf-8") as f:
        f.write(line + "\n")


class Handler:
    async def handle_DATA(self, server, session, envelope):
        if ARGS.hold_data:
            log("DATA-HELD")
            await asyncio.sleep(3600)
        if ARGS.drop_data:
            log("DATA-DROPPED")
            server.transport.close()
            return "421 closing"
        content = envelope.original_content.replace(b"\r\n", b"\n")
        head = "Return-Path: <%s>\nX-Envelope-To: %s\n" % (
            envelope.mail_from, ", ".join(envelope.rcpt_tos))
        name = "%d.%s.kovanta-test" % (time.time(), uuid.uuid4().hex)
        tmp = os.path.join(ARGS.maildir, "tmp", name)
        with open(tmp, "wb") as f:
            f.write(head.encode() + content)
        os.rename(tmp, os.path.join(ARGS.maildir, "new", name))
        log("DELIVERED " + name)
        return "250 OK"


def authenticate(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword)
          and auth_data.login.decode() == ARGS.user
          and auth_data.password.decode() == ARGS.password)
    log("AUTH-%s" % ("OK" if ok else "REFUSED"))
    return AuthResult(success=ok, handled=False)


def tls_context():
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(ARGS.cert, ARGS.key)
    return ctx


class CommandLog(logging.Handler):
    """Keeps aiosmtpd's one line per client command ("peer >> b'LINE'"), AUTH arguments masked."""

    def emit(self, record):
        if record.msg != "%r >> %r":
            return
        line = record.args[1]
        text = line.decode("utf-8", "replace") if isinstance(line, bytes) else str(line)
        if text.upper().startswith("AUTH"):
            text = " ".join(text.split()[:2]) + " ***"
        log("C: " + text)


def main():
    logger = logging.getLogger("mail.log")
    logger.setLevel(logging.INFO)
    logger.addHandler(CommandLog())
    logger.propagate = False
    for sub in ("tmp", "new", "cur"):
        os.makedirs(os.path.join(ARGS.maildir, sub), exist_ok=True)
    smtp_kwargs = dict(authenticator=authenticate, auth_required=not ARGS.no_auth,
                       # With implicit TLS aiosmtpd does not know the line is encrypted, so
                       # requiring TLS for AUTH there leaves AUTH out of EHLO altogether.
                       auth_require_tls=ARGS.mode == "starttls" or ARGS.no_auth,
                       auth_exclude_mechanism=["CRAM-MD5"])
    controller_kwargs = {}
    if ARGS.mode == "starttls":
        smtp_kwargs["tls_context"] = tls_context()
        smtp_kwargs["require_starttls"] = True
    elif ARGS.mode == "implicit":
        controller_kwargs["ssl_context"] = tls_context()
    controller = Controller(Handler(), hostname="127.0.0.1", port=ARGS.port, ready_timeout=10, **controller_kwargs, **smtp_kwargs)
    controller.start()
    print("READY", flush=True)
    # Run as another user, the parent-death signal of the test's child is lost: end with the test.
    parent = os.getppid()
    try:
        while os.getppid() == parent:
            time.sleep(0.2)
    finally:
        os._exit(0)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""An IMAP server over TLS (TLS from the first byte) that misbehaves, for the bounce check's
bad-input tests. Prints READY once it listens; every connection is logged as "CONNECTED", every
FETCH command as "FETCH".

  --mode greeting       binary junk instead of the greeting, then the connection is closed
  --mode replies        a proper greeting, then junk for the first command and the connection closed
  --mode trickle        logs in, then answers EXAMINE one byte every --interval seconds (for at
                        most 60 seconds, then the connection is closed)
  --mode literal-chain  logs in, lists one message, and answers its FETCH with --literals
                        literals of 8 MiB each in one answer
"""
import argparse
import socket
import ssl
import sys
import threading
import time

JUNK = b"\x00\xff\xfe HTTP/1.1 400 Bad Request\r\n* \x1b[31m\r\n)))(((\r\n"


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, required=True)
    p.add_argument(
        "--mode", choices=["greeting", "replies", "trickle", "literal-chain"], required=True
    )
    p.add_argument("--interval", type=float, default=2.0)
    p.add_argument("--literals", type=int, default=24)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--log", required=True)
    return p.parse_args()


ARGS = parse_args()


LITERAL = b"x" * (8 << 20)


def log(line):
    with open(ARGS.log, "a", encoding="utf-8") as f:
        f.write(line + "\n")


def lines_of(conn):
    pending = b""
    while True:
        while b"\n" not in pending:
            data = conn.recv(4096)
            if not data:
                return
            pending += data
        line, pending = pending.split(b"\n", 1)
        yield line.rstrip(b"\r")


def trickle(conn, text):
    started = time.monotonic()
    for byte in text:
        if time.monotonic() - started > 60:
            return
        conn.sendall(bytes([byte]))
        time.sleep(ARGS.interval)


def fetch_chain(conn, tag):
    conn.sendall(b"* 1 FETCH (UID 1 BODY[HEADER.FIELDS (FROM)] {%d}\r\n" % len(LITERAL))
    conn.sendall(LITERAL)
    for n in range(1, ARGS.literals):
        conn.sendall(b" BODY[%d] {%d}\r\n" % (n, len(LITERAL)))
        conn.sendall(LITERAL)
    conn.sendall(b")\r\n" + tag + b" OK done\r\n")


# Enough of a server for a client to log in; then the mode's misbehaviour.
def converse(conn):
    conn.sendall(b"* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] ready\r\n")
    lines = lines_of(conn)
    for line in lines:
        words = line.split(b" ")
        tag, command = words[0], (words[1].upper() if len(words) > 1 else b"")
        if command == b"UID" and len(words) > 2:
            command = b"UID " + words[2].upper()
        if command == b"CAPABILITY":
            conn.sendall(b"* CAPABILITY IMAP4rev1 AUTH=PLAIN\r\n" + tag + b" OK done\r\n")
        elif command == b"AUTHENTICATE":
            if len(words) < 4:
                conn.sendall(b"+ \r\n")
                next(lines, None)
            conn.sendall(tag + b" OK logged in\r\n")
        elif command == b"LOGIN":
            conn.sendall(tag + b" OK logged in\r\n")
        elif command == b"EXAMINE" and ARGS.mode == "trickle":
            trickle(conn, b"* 1 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n" + tag + b" OK done\r\n")
            return
        elif command == b"EXAMINE":
            conn.sendall(b"* 1 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n" + tag + b" OK done\r\n")
        elif command == b"UID SEARCH":
            conn.sendall(b"* SEARCH 1\r\n" + tag + b" OK done\r\n")
        elif command == b"UID FETCH":
            log("FETCH")
            fetch_chain(conn, tag)
        elif command == b"LOGOUT":
            conn.sendall(b"* BYE\r\n" + tag + b" OK done\r\n")
            return
        else:
            conn.sendall(tag + b" BAD unknown\r\n")


def serve(raw, context):
    try:
        with context.wrap_socket(raw, server_side=True) as conn:
            with open(ARGS.log, "a", encoding="utf-8") as f:
                f.write("CONNECTED\n")
            if ARGS.mode == "greeting":
                conn.sendall(JUNK)
                return
            if ARGS.mode in ("trickle", "literal-chain"):
                converse(conn)
                return
            conn.sendall(b"* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] ready\r\n")
            conn.recv(4096)
            conn.sendall(JUNK)
    except (OSError, ssl.SSLError):
        pass


def main():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(ARGS.cert, ARGS.key)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", ARGS.port))
    listener.listen(8)
    print("READY", flush=True)
    while True:
        raw, _ = listener.accept()
        threading.Thread(target=serve, args=(raw, context), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())

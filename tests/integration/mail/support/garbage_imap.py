#!/usr/bin/python3
"""An IMAP server over TLS (TLS from the first byte) that answers nonsense, for the bounce check's
bad-input test. Prints READY once it listens; every connection is logged as "CONNECTED".

  --mode greeting   binary junk instead of the greeting, then the connection is closed
  --mode replies    a proper greeting, then junk for the first command and the connection closed
"""
import argparse
import socket
import ssl
import sys
import threading

JUNK = b"\x00\xff\xfe HTTP/1.1 400 Bad Request\r\n* \x1b[31m\r\n)))(((\r\n"


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--mode", choices=["greeting", "replies"], required=True)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--log", required=True)
    return p.parse_args()


ARGS = parse_args()


def serve(raw, context):
    try:
        with context.wrap_socket(raw, server_side=True) as conn:
            with open(ARGS.log, "a", encoding="utf-8") as f:
                f.write("CONNECTED\n")
            if ARGS.mode == "greeting":
                conn.sendall(JUNK)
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

#!/usr/bin/python3
"""An IMAP server over TLS (TLS from the first byte) that serves the Dovecot mailbox behind it and
misbehaves on FETCH, for the inbox pass's tests of a cut or slow connection. Prints READY once it
listens; logs "FETCH <n>" for every FETCH command it passes on, counted over all connections.

  --cut-at-fetch N   the first connection is closed, without an answer, when its Nth FETCH
                     command arrives; later connections are served whole (0: never)
  --fetch-delay S    every FETCH command waits S seconds before it is passed on
"""
import argparse
import socket
import ssl
import sys
import threading
import time


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--upstream-port", type=int, required=True)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--ca", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--cut-at-fetch", type=int, default=0)
    p.add_argument("--fetch-delay", type=float, default=0.0)
    return p.parse_args()


ARGS = parse_args()
LOCK = threading.Lock()
STATE = {"connections": 0, "fetches": 0}


def log(line):
    with LOCK, open(ARGS.log, "a", encoding="utf-8") as f:
        f.write(line + "\n")


def pump_answers(upstream, client):
    try:
        while True:
            data = upstream.recv(65536)
            if not data:
                break
            client.sendall(data)
    except (OSError, ssl.SSLError):
        pass
    finally:
        close_both(upstream, client)


def close_both(*sockets):
    for s in sockets:
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        try:
            s.close()
        except OSError:
            pass


def is_fetch(line):
    words = line.split(b" ", 3)
    return len(words) > 1 and (
        words[1].upper() == b"FETCH"
        or (words[1].upper() == b"UID" and len(words) > 2 and words[2].upper() == b"FETCH")
    )


def serve(raw, server_context, client_context):
    with LOCK:
        STATE["connections"] += 1
        first = STATE["connections"] == 1
    try:
        client = server_context.wrap_socket(raw, server_side=True)
        upstream = client_context.wrap_socket(
            socket.create_connection(("127.0.0.1", ARGS.upstream_port)), server_hostname="localhost"
        )
    except (OSError, ssl.SSLError):
        return
    threading.Thread(target=pump_answers, args=(upstream, client), daemon=True).start()
    fetches = 0
    pending = b""
    try:
        while True:
            data = client.recv(65536)
            if not data:
                break
            pending += data
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                line += b"\n"
                if is_fetch(line):
                    fetches += 1
                    with LOCK:
                        STATE["fetches"] += 1
                        total = STATE["fetches"]
                    log("FETCH %d" % total)
                    if first and fetches == ARGS.cut_at_fetch:
                        log("CUT")
                        return
                    time.sleep(ARGS.fetch_delay)
                upstream.sendall(line)
    except (OSError, ssl.SSLError):
        pass
    finally:
        close_both(client, upstream)


def main():
    server_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    server_context.load_cert_chain(ARGS.cert, ARGS.key)
    client_context = ssl.create_default_context(cafile=ARGS.ca)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", ARGS.port))
    listener.listen(8)
    print("READY", flush=True)
    while True:
        raw, _ = listener.accept()
        threading.Thread(
            target=serve, args=(raw, server_context, client_context), daemon=True
        ).start()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Cold start of the desktop program to the dashboard drawn, and the resident memory of its processes.

    unshare --net sh -c 'ip link set lo up && exec bench/shell_start.py [build-dir] [runs]'

Runs kovanta on a private Xvfb display with the demonstration data (one warm-up start seeds the
data folder, as a user's first start does). Each run times from the start of the process until
the page has drawn the dashboard's first snapshot (the page script waits for the dashboard's text,
then for two animation frames, and prints through the shell's test-only hook), then reads VmRSS of
the shell, its server and WebKit's web and network processes after one idle second, and ends the
program with SIGTERM (the same path as closing the window). Baseline in the same run: the same
server started alone on the same data folder, to its first /api/meta answer.
The fixed port 8766 must be free: run it inside a network namespace of its own as above.
A desktop session has a D-Bus session bus; without one, GLib and WebKit start dbus-launch on their
own at every start, which a user never pays. So the script gives the program a session bus of its
own (dbus-run-session) when none is there.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/dev")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
shell = os.path.join(build, "shell", "kovanta")
server = os.path.join(build, "shell", "kovanta-server")

PAGE_SCRIPT = """
const frame = () => new Promise((r) => requestAnimationFrame(r));
while (!(document.body && document.body.innerText.includes('今日の架電予定'))) await frame();
await frame(); await frame();
return true;
"""


def children(parent):
    out = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                text = f.read()
        except OSError:
            continue
        name = text[text.index("(") + 1 : text.rindex(")")]
        ppid = int(text[text.rindex(")") + 2 :].split()[1])
        if ppid == parent:
            out[name] = int(entry)
    return out


def rss_mb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return float("nan")


def start_display():
    read, write = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
        pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        number += os.read(read, 1)
    os.close(read)
    return xvfb, ":" + number.decode().strip()


def shell_run(env):
    started = time.monotonic()
    process = subprocess.Popen([shell], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    for line in process.stdout:
        if line.startswith("test-script"):
            break
    drawn = time.monotonic() - started
    time.sleep(1)
    found = children(process.pid)
    memory = {
        "shell": rss_mb(process.pid),
        "server": rss_mb(found.get("kovanta-server", -1)),
        "web": rss_mb(found.get("WebKitWebProces", -1)),
        "network": rss_mb(found.get("WebKitNetworkPr", -1)),
    }
    process.terminate()
    process.wait(30)
    return drawn, memory


def server_run(env, data_dir):
    started = time.monotonic()
    process = subprocess.Popen([server, "--port", "8766", "--data-dir", data_dir], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while True:
        try:
            urllib.request.urlopen("http://127.0.0.1:8766/api/meta", timeout=1).read()
            break
        except OSError:
            time.sleep(0.0005)
    answered = time.monotonic() - started
    time.sleep(1)
    memory = rss_mb(process.pid)
    process.terminate()
    process.wait(30)
    return answered, memory


def main():
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS") and shutil.which("dbus-run-session"):
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable] + sys.argv)
    xvfb, display = start_display()
    folder = tempfile.mkdtemp(prefix="kovanta-bench-shell-")
    env = dict(os.environ, DISPLAY=display, HOME=folder, XDG_DATA_HOME=os.path.join(folder, "data"),
               XDG_RUNTIME_DIR=folder, SEED_DEMO="true", NO_AT_BRIDGE="1",
               KOVANTA_SHELL_TEST_SCRIPT=PAGE_SCRIPT)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("KOVANTA_LOCAL_TOKEN", None)
    try:
        shell_run(env)  # warm-up: seeds the demonstration data
        shell_results = [shell_run(env) for _ in range(runs)]
        data_dir = os.path.join(folder, "data", "jp.kovanta.desktop", "server")
        server_env = dict(env, KOVANTA_LOCAL_TOKEN="bench")
        server_results = [server_run(server_env, data_dir) for _ in range(runs)]
    finally:
        xvfb.terminate()
        subprocess.run(["rm", "-rf", folder])

    median = statistics.median
    drawn = median(r[0] for r in shell_results) * 1000
    answered = median(r[0] for r in server_results) * 1000
    print(f"runs: {runs}")
    print(f"start to dashboard drawn: {drawn:.0f} ms (baseline: server alone to first /api/meta "
          f"{answered:.1f} ms, ratio {drawn / answered:.1f})")
    for name in ("shell", "server", "web", "network"):
        print(f"resident memory, {name}: {median(r[1][name] for r in shell_results):.1f} MB")
    print(f"resident memory, server alone (baseline): {median(r[1] for r in server_results):.1f} MB")


if __name__ == "__main__":
    main()

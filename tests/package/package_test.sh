#!/usr/bin/env bash
# Builds the .deb with cpack (which first brings the build folder up to date), unpacks it with
# dpkg-deb into a scratch root and checks what a user's machine would get.
#   package_test.sh <build folder> <cpack> with-window|without-window
set -euo pipefail
build=$1
cpack=${2:-cpack}
window=${3:-with-window}
scratch=$(mktemp -d)
server_pid=
shell_pid=
xvfb_pid=
cleanup() {
  [[ -n $shell_pid ]] && kill -KILL "$shell_pid" 2>/dev/null
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && "$cpack" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$scratch"/out/kovanta_1.0.0_*.deb 2>/dev/null | head -1)
[[ -f $deb ]] || fail "no kovanta_1.0.0_*.deb in $(ls "$scratch/out")"

# The control data: name, version, the description and library dependencies from shlibdeps.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == kovanta ]] || fail "Package: $(field Package)"
[[ $(field Version) == 1.0.0 ]] || fail "Version: $(field Version)"
[[ $(field Description) == "Kovanta - 新規開拓のためのリード収集・営業管理"* ]] ||
  fail "Description: $(field Description)"
depends=$(field Depends)
for dep in libc6 libcurl4 libsqlite3-0 xdg-utils fonts-ipaexfont-gothic; do
  [[ $depends == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for program in kovanta-server kovanta-batch; do
  [[ -x $root/opt/kovanta/$program && ! -L $root/opt/kovanta/$program ]] || fail "/opt/kovanta/$program"
done
[[ $(readlink "$root/usr/bin/kovanta-batch") == ../../opt/kovanta/kovanta-batch ]] ||
  fail "/usr/bin/kovanta-batch link"
if [[ $window == with-window ]]; then
  [[ -x $root/opt/kovanta/kovanta ]] || fail "/opt/kovanta/kovanta"
  [[ $(readlink "$root/usr/bin/kovanta") == ../../opt/kovanta/kovanta ]] || fail "/usr/bin/kovanta link"
fi
[[ -s $root/opt/kovanta/share/kovanta/config.yaml ]] || fail "config.yaml"
[[ -s $root/opt/kovanta/share/kovanta/server/app/seed_data.json ]] || fail "seed_data.json"

entry=$root/usr/share/applications/jp.kovanta.desktop.desktop
[[ -f $entry ]] || fail "desktop entry"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry" || fail "desktop entry invalid"; fi
for line in "Name=Kovanta" "Comment=Kovanta - 新規開拓のためのリード収集・営業管理" "Exec=kovanta" \
            "Icon=jp.kovanta.desktop" "Categories=Office;" "Type=Application"; do
  grep -qxF "$line" "$entry" || fail "desktop entry lacks $line"
done
for size in 32 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/jp.kovanta.desktop.png
  [[ $(identify -format '%wx%h' "$icon") == "${size}x${size}" ]] || fail "icon $size"
done

# The installed server starts from its own folder and answers.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir "$scratch/data"
(cd / && exec env -i HOME="$scratch" PATH=/usr/bin:/bin KOVANTA_LOCAL_TOKEN=package-test \
  "$root/opt/kovanta/kovanta-server" --port "$port" --data-dir "$scratch/data" \
  >"$scratch/server.log" 2>&1) &
server_pid=$!
for _ in $(seq 100); do
  if curl -fsS "http://127.0.0.1:$port/api/meta" -o "$scratch/meta.json" 2>/dev/null; then break; fi
  kill -0 "$server_pid" 2>/dev/null || { cat "$scratch/server.log" >&2; fail "server ended"; }
  sleep 0.1
done
[[ -s $scratch/meta.json ]] || { cat "$scratch/server.log" >&2; fail "server did not answer"; }
kill "$server_pid" && wait "$server_pid" 2>/dev/null || true
server_pid=

# The installed desktop program under Xvfb: its window appears, it starts the installed server on
# the desktop port, and closing it (SIGTERM ends it like closing the window) ends that server too.
if [[ $window == with-window ]]; then
  mkfifo "$scratch/display"
  exec {display_fd}<>"$scratch/display"
  Xvfb -displayfd "$display_fd" -screen 0 1280x800x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  display=
  read -r -t 20 -u "$display_fd" display || true
  [[ -n $display ]] || { cat "$scratch/xvfb.log" >&2; fail "Xvfb did not report its display"; }
  (cd / && exec env -i HOME="$scratch" PATH=/usr/bin:/bin DISPLAY=":$display" \
    XDG_DATA_HOME="$scratch/xdg-data" XDG_RUNTIME_DIR="$scratch/run" \
    "$root/opt/kovanta/kovanta" >"$scratch/shell.log" 2>&1) &
  shell_pid=$!
  mkdir -p -m 0700 "$scratch/run"
  answered=false
  for _ in $(seq 300); do
    if curl -fsS "http://127.0.0.1:8766/api/meta" -o /dev/null 2>/dev/null; then answered=true; break; fi
    kill -0 "$shell_pid" 2>/dev/null || { cat "$scratch/shell.log" >&2; fail "kovanta ended"; }
    sleep 0.1
  done
  $answered || { cat "$scratch/shell.log" >&2; fail "the installed server did not answer on 8766"; }
  DISPLAY=":$display" xdotool search --sync --name '^Kovanta$' >/dev/null ||
    fail "no window titled Kovanta"
  server=$(pgrep -f -x "$root/opt/kovanta/kovanta-server --port 8766 .*" | head -1)
  [[ -n $server ]] || fail "no installed kovanta-server child"
  kill -TERM "$shell_pid"
  wait "$shell_pid" 2>/dev/null || true
  shell_pid=
  ! kill -0 "$server" 2>/dev/null || fail "the server outlived the closed window"
fi
echo "package ok: $(basename "$deb")"

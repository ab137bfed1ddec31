#!/bin/sh
# Runs bench_scrape_page and its Python reference on the same page and prints the medians and
# the ratios.   bench/run_scrape_page.sh [build-dir]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-"$here/../build"}
bench="$build/bench/bench_scrape_page"
[ -x "$bench" ] || { echo "not built: $bench (cmake --build $build --target bench_scrape_page)" >&2; exit 1; }

cpp=$(mktemp)
trap 'rm -f "$cpp"' EXIT
"$bench" --benchmark_format=json >"$cpp"
reference=$(/usr/bin/python3 "$here/scrape_page_reference.py")

/usr/bin/python3 - "$cpp" "$reference" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {b["run_name"].split("/")[0]: b["real_time"] for b in runs if b.get("aggregate_name") == "median"}
ours, floor = median["BM_ScrapePage"], median["BM_LibxmlParseOnly"]
reference = json.loads(sys.argv[2])["median_ms"]
print(f"page read (Kovanta)       {ours:8.2f} ms  (target <= 5 ms)")
print(f"libxml2 parse only        {floor:8.2f} ms  ratio {ours / floor:5.2f}x the parse")
print(f"BeautifulSoup + lxml      {reference:8.2f} ms  ratio {reference / ours:5.1f}x faster (target >= 8x)")
PY

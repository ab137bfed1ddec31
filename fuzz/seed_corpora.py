#!/usr/bin/env python3
"""Writes each fuzz target's seed inputs, taken from the repository's own test vectors, fixtures
and sample files, into <out>/<target>/ (one file per input, named by its content's hash).

Usage: seed_corpora.py <repository> <out> <target>...
"""
import hashlib
import json
import pathlib
import sys


def files(root, pattern):
    return [p.read_bytes() for p in sorted(root.glob(pattern)) if p.is_file()]


def cases(path):
    return json.loads(path.read_text(encoding="utf-8"))["cases"]


def text_or_hex(case, key):
    if key + "_hex" in case:
        return bytes.fromhex(case[key + "_hex"])
    return case[key].encode("utf-8") if key in case else None


def csv_upload(repo):
    csv = repo / "tests/conformance/csv"
    seeds = files(csv, "csv-spectrum/csvs/*.csv")
    seeds += [c["input"].encode() for c in cases(csv / "rfc4180_examples.json")]
    seeds += [text_or_hex(c, "input") for c in cases(csv / "go_encoding_csv_cases.json")]
    # An upload as users save it from a spreadsheet, in the encodings the decoder tries.
    sheet = "企業名,住所,電話番号,URL,業種,メモ\r\n株式会社テスト,兵庫県神戸市中央区1-2-3,078-123-4567,https://example.co.jp,製造業,\"備考,\"\"引用\"\"\"\r\n"
    seeds += [b"\xef\xbb\xbf" + sheet.encode(), sheet.encode("cp932"), sheet.encode("euc_jp")]
    return seeds


def page(repo):
    return files(repo / "tests/fixtures/sites", "**/*.html")


def robots(repo):
    conformance = repo / "tests/conformance/robots"
    # The target reads a URL on the first line, then the file.
    seeds = [(c["url"] + "\n" + c["robots_txt"]).encode() for c in cases(conformance / "robots_cases.json")]
    extra = json.loads((conformance / "robots_extra.json").read_text(encoding="utf-8"))
    for section in ("parse_line_endings", "parse_byte_order_mark", "sitemap_lines"):
        seeds += [b"/\n" + text_or_hex(c, "robots_txt") for c in extra[section]["cases"]]
    seeds += [(c["url"] + "\n").encode() for c in extra["url_to_match_path"]["cases"]]
    seeds += [(c["pattern"] + "\n").encode() for c in extra["rule_pattern_escaping"]["cases"]]
    seeds += [b"/\n" + body for body in files(repo / "tests/fixtures/sites", "**/robots.txt")]
    return seeds


def registry_xml(repo):
    return files(repo / "tests/conformance/nta/xml", "**/*.xml")


def model_reply(repo):
    return files(repo / "leadgen/src/llm/testdata", "*.json") + files(repo / "fuzz/seeds/model_reply", "*")


def config(repo):
    return [(repo / "config.yaml").read_bytes()]


def request_body(repo):
    return files(repo / "fuzz/seeds/request_body", "*.json")


TARGETS = {
    "fuzz_csv_upload": csv_upload,
    "fuzz_page": page,
    "fuzz_robots": robots,
    "fuzz_registry_xml": registry_xml,
    "fuzz_model_reply": model_reply,
    "fuzz_config": config,
    "fuzz_request_body": request_body,
}


def main():
    repo, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    for target in sys.argv[3:]:
        folder = out / target
        folder.mkdir(parents=True, exist_ok=True)
        seeds = [s for s in TARGETS[target](repo) if s is not None]
        for seed in seeds:
            (folder / hashlib.sha1(seed).hexdigest()).write_bytes(seed)
        print(f"{target}: {len(seeds)} seeds", file=sys.stderr)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Reference for bench_scrape_page: the same reading of the same page with BeautifulSoup and lxml
(Debian python3-bs4, python3-lxml), timed in-process. Prints one JSON object with the median in
milliseconds; --dump prints what was found instead, to compare with the C++ reading."""
import json
import pathlib
import re
import statistics
import sys
import time
import unicodedata
from urllib.parse import unquote, urljoin, urlparse

from bs4 import BeautifulSoup

PAGE = pathlib.Path(__file__).parent / "data" / "scrape_page.html"
URL = "https://www.naniwa-valve.example/"
RUNS = 15

DASH_RE = re.compile(r"(?<=\d)\s?[ー―‐‑‒–—−－-]\s?(?=\d)")
PHONE_RE = re.compile(r"(?<![\d-])(?:\(0\d{1,4}\)\s?\d{1,4}-\d{3,4}|0\d{1,4}\(\d{1,4}\)\d{3,4}"
                      r"|0\d{1,4}[-.\s]\d{1,4}[-.\s]\d{3,4}|0\d{9,10})(?![\d-])")
AT_RE = re.compile(r"\s*(?:\[at\]|\(at\)|\{at\}|\[@\]|\(@\)|★|☆)\s*", re.IGNORECASE)
EMAIL_RE = re.compile(r"(?<![\w.+-])[A-Za-z0-9][A-Za-z0-9._%+-]*@"
                      r"[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}")
REFUSAL_RE = re.compile(r"(?:営業|セールス|売り込み|勧誘|広告)[^。\r\n]{0,25}"
                        r"(?:お断り|ご遠慮|お控え|控えて|禁止|対応いたしかね|返信いたしかね)")
SPACE_RE = re.compile(r"\s+")
TEL_KEYS, FAX_KEYS = ("tel", "電話", "phone", "代表"), ("fax", "ファックス", "ファクス", "ﾌｧｯｸｽ")
BAD_ENDINGS = (".png", ".jpg", ".jpeg", ".gif", ".webp", ".svg", ".css", ".js")
BAD_DOMAINS = ("example.com", "example.jp", "yourdomain.com", "domain.com", "xxx.co.jp", "sentry.io",
               "wixpress.com")
FORM_HOSTS = ("docs.google.com/forms", "forms.gle", "form.run", "formrun.jp", "tayori.com",
              "form-mailer.jp", "formmailer.jp", "formzu.net", "hsforms.com", "hubspot.com",
              "secure.okbiz.", "form.kintoneapp.com")
LISTS = {"contact": ("お問い合わせ", "お問合せ", "問い合わせ", "contact", "inquiry", "toiawase"),
         "company": ("会社概要", "company", "corporate", "about", "profile", "会社案内", "企業情報"),
         "business": ("事業内容", "業務内容", "事業案内", "業務案内", "サービス", "service", "business",
                      "事業紹介", "取扱", "製品", "product"),
         "access": ("アクセス", "access", "所在地", "拠点", "営業所", "office", "map")}
SKIP = (".pdf", ".jpg", ".jpeg", ".png", ".gif", ".zip", ".doc", ".docx", ".xls", ".xlsx", ".mp4")


def normalize_text(text):
    return DASH_RE.sub("-", unicodedata.normalize("NFKC", text))


def extract_phone_numbers(text):
    text = normalize_text(text)
    phones, faxes = {}, {}
    for m in PHONE_RE.finditer(text):
        digits = re.sub(r"\D", "", m.group())
        if not ((len(digits) == 10 and digits[0] == "0" and digits[1] != "0") or
                (len(digits) == 11 and digits.startswith(("050", "070", "080", "090", "0800")))):
            continue
        context = text[max(0, m.start() - 15):m.start()].lower()
        fax = max(context.rfind(k) for k in FAX_KEYS) > max(context.rfind(k) for k in TEL_KEYS)
        display = re.sub(r"-+", "-", re.sub(r"[()\s.]+", "-", m.group())).strip("-")
        (faxes if fax else phones).setdefault(digits, display)
    return list(phones.values()), [v for k, v in faxes.items() if k not in phones]


def extract_emails(text):
    text = AT_RE.sub("@", unicodedata.normalize("NFKC", text))
    out = []
    for m in EMAIL_RE.finditer(text):
        address = m.group().strip(".").lower()
        domain = address.rsplit("@", 1)[1]
        if (address.endswith(BAD_ENDINGS) or len(address) > 100 or
                any(domain == d or domain.endswith("." + d) for d in BAD_DOMAINS)):
            continue
        if address not in out:
            out.append(address)
    return out


def decode_cf_email(encoded):
    try:
        key = int(encoded[:2], 16)
        return "".join(chr(int(encoded[i:i + 2], 16) ^ key) for i in range(2, len(encoded), 2))
    except ValueError:
        return ""


def emails_from_soup(soup):
    out = []
    for a in soup.find_all("a", href=True):
        if a["href"].startswith("mailto:"):
            out += extract_emails(unquote(a["href"][7:].split("?")[0]).strip())
    for el in soup.find_all(attrs={"data-cfemail": True}):
        out += extract_emails(decode_cf_email(el["data-cfemail"]))
    for a in soup.find_all("a", href=True):
        if "/cdn-cgi/l/email-protection#" in a["href"]:
            out += extract_emails(decode_cf_email(a["href"].split("#", 1)[1]))
    return list(dict.fromkeys(out))


def find_contact_forms(soup, url):
    out = []
    for form in soup.find_all("form"):
        if (form.get("role") == "search" or "search" in " ".join(form.get("class", [])).lower() or
                form.find("input", attrs={"type": "password"})):
            continue
        if (form.find("textarea") or form.find("input", attrs={"type": "email"}) or
                any("mail" in (i.get("name") or "").lower() for i in form.find_all("input"))):
            out.append(url)
            break
    for el in soup.find_all(["iframe", "a"]):
        address = el.get("src") or el.get("href") or ""
        if any(h in address for h in FORM_HOSTS):
            out.append(urljoin(url, address))
    return list(dict.fromkeys(out))


def candidate_links(soup, base, limit):
    key = lambda host: (host or "").lower().removeprefix("www.")
    site = key(urlparse(base).hostname)
    groups = {name: {} for name in LISTS}
    for a in soup.find_all("a", href=True):
        href = a["href"].strip()
        if href.startswith(("mailto:", "tel:", "javascript:", "#")):
            continue
        p = urlparse(urljoin(base, href))
        if p.scheme not in ("http", "https") or key(p.hostname) != site:
            continue
        if p.path.lower().endswith(SKIP):
            continue
        clean = p._replace(path=p.path or "/", fragment="").geturl()
        if clean == base:
            continue
        haystack = (unquote(href) + " " + a.get_text(" ", strip=True)).lower()
        for name, words in LISTS.items():
            ranks = [i for i, w in enumerate(words) if w in haystack]
            if ranks:
                groups[name][clean] = min(ranks[0], groups[name].get(clean, ranks[0]))
                break
    order = []
    ranked = {n: sorted(g, key=g.get) for n, g in groups.items()}
    for name in ("company", "business", "contact", "access"):
        order += ranked[name][:1]
    for name in ("company", "business", "contact", "access"):
        order += ranked[name]
    return list(dict.fromkeys(order))[:limit - 1]


def read_page(html):
    soup = BeautifulSoup(html, "lxml")
    found = {"title": soup.title.get_text().strip()[:200] if soup.title else ""}
    meta = soup.find("meta", attrs={"name": "description"}) or soup.find(
        "meta", attrs={"property": "og:description"})
    found["description"] = (meta.get("content") or "").strip()[:500] if meta else ""
    found["links"] = candidate_links(soup, URL, 3)
    tel = []
    for a in soup.find_all("a", href=True):
        if a["href"].startswith("tel:"):
            phones, faxes = extract_phone_numbers(re.sub(r"^\+81[-\s]?", "0", a["href"][4:].strip()))
            tel += phones + faxes
    found["tel"] = tel
    emails = emails_from_soup(soup)
    found["forms"] = find_contact_forms(soup, URL)
    for el in soup(["script", "style", "noscript", "svg", "iframe"]):
        el.decompose()
    text = SPACE_RE.sub(" ", soup.get_text(" ", strip=True))
    found["phones"], found["faxes"] = extract_phone_numbers(text)
    found["emails"] = list(dict.fromkeys(emails + extract_emails(text)))
    m = REFUSAL_RE.search(normalize_text(text))
    found["refusal"] = "" if not m else normalize_text(text)[max(0, m.start() - 10):m.end() + 10].strip()
    return found


def main():
    html = PAGE.read_text(encoding="utf-8")
    if "--dump" in sys.argv:
        print(json.dumps(read_page(html), ensure_ascii=False, indent=1))
        return
    for _ in range(2):
        read_page(html)
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        read_page(html)
        times.append((time.perf_counter() - start) * 1000)
    print(json.dumps({"name": "reference_bs4_lxml", "median_ms": statistics.median(times),
                      "runs": RUNS, "bytes": len(html.encode("utf-8"))}))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes bench/data/scrape_page.html: one large, believable company page (about 200 KB) for
bench_scrape_page and its Python reference. Deterministic; rerun only to change the page."""
import pathlib
import random

rng = random.Random(20240401)
PREFS = [("大阪府大阪市中央区", "06"), ("東京都港区", "03"), ("愛知県名古屋市中区", "052"),
         ("福岡県福岡市博多区", "092"), ("宮城県仙台市青葉区", "022"), ("広島県広島市中区", "082"),
         ("北海道札幌市中央区", "011"), ("兵庫県神戸市中央区", "078"), ("京都府京都市下京区", "075"),
         ("静岡県浜松市中区", "053"), ("新潟県新潟市中央区", "025"), ("岡山県岡山市北区", "086")]
ITEMS = ["ステンレス製ボールバルブ", "フランジ形ゲート弁", "電磁弁ユニット", "圧力計（グリセリン入）",
         "配管用継手セット", "エアシリンダー", "流量センサー", "ダイヤフラムポンプ", "減圧弁",
         "逆止弁（スイング式）", "ストレーナー", "安全弁", "温度調節弁", "ホースアセンブリ"]
NEWS = ["新製品「{0}」の販売を開始しました", "{0}の価格改定のお知らせ", "展示会出展のお知らせ（{0}）",
        "夏季休業のお知らせ", "年末年始休業のお知らせ", "{0}の受注を再開しました",
        "ホームページをリニューアルしました", "ISO9001の認証を更新しました"]


def css():
    rules = []
    for i in range(420):
        rules.append(f".c-block-{i}{{margin:{i % 7}px auto;padding:{i % 5}em;color:#{rng.randrange(0x1000000):06x};"
                     f"font-size:{12 + i % 6}px}}")
    return "<style>" + "\n".join(rules) + "</style>"


def script():
    data = ",".join(f'{{"id":{i},"name":"item{i}","tel":"0{rng.randrange(10**9, 10**10)}"}}'
                    for i in range(300))
    return ("<script>window.__APP__={dsn:'https://7c1e2f@o4505.ingest.sentry.io/12',items:[" + data +
            "]};</script>")


def nav():
    links = ["<li><a href='/'>ホーム</a></li>", "<li><a href='/company/'>会社概要</a></li>",
             "<li><a href='/company/history/'>沿革</a></li>", "<li><a href='/business/'>事業内容</a></li>",
             "<li><a href='/products/'>製品情報</a></li>", "<li><a href='/recruit/'>採用情報</a></li>",
             "<li><a href='/access/'>アクセス</a></li>", "<li><a href='/contact/'>お問い合わせ</a></li>"]
    for i, item in enumerate(ITEMS * 3):
        links.append(f"<li><a href='/products/{i:03d}/'>{item}</a></li>")
    return ("<header class='l-header'><nav class='global-nav'><ul>" + "".join(links) + "</ul></nav>"
            "<form class='header-search' role='search' action='/'><input type='search' name='s'>"
            "<button>検索</button></form><a href='tel:+81-6-6201-3300'>06-6201-3300</a></header>")


def company():
    rows = [("社名", "浪華バルブ工業株式会社"), ("代表者", "代表取締役社長　中之島 正和"),
            ("本社", "〒541-0041 大阪府大阪市中央区北浜2丁目1番5号　TEL：06-6201-3300　FAX：06-6201-3301"),
            ("設立", "1952年（昭和27年）4月"), ("資本金", "9,800万円"), ("従業員数", "312名（2024年3月末）"),
            ("E-mail", "info [at] naniwa-valve.co.jp"),
            ("取引銀行", "三つ葉銀行 北浜支店、なにわ信用金庫 本店")]
    body = "".join(f"<tr><th>{k}</th><td>{v}</td></tr>" for k, v in rows)
    history = "".join(f"<tr><th>{1952 + i}年{1 + i % 12}月</th><td>{rng.choice(ITEMS)}の製造を開始。"
                      f"{rng.choice(PREFS)[0]}に営業所を開設</td></tr>" for i in range(70))
    return (f"<section id='company'><h2>会社概要</h2><table class='c-table'>{body}</table>"
            f"<h2>沿革</h2><table class='c-table'>{history}</table></section>")


def offices():
    out = []
    for i in range(80):
        pref, area = PREFS[i % len(PREFS)]
        local = f"{rng.randrange(1000, 10000)}"
        mid = f"{rng.randrange(100, 1000)}" if len(area) == 3 else f"{rng.randrange(1000, 10000)}"
        style = i % 4
        if style == 0:
            tel, fax = f"TEL {area}-{mid}-{local}", f"FAX {area}-{mid}-{int(local) + 1:04d}"
        elif style == 1:
            tel = f"ＴＥＬ：{area}（{mid}）{local}".translate(str.maketrans("0123456789", "０１２３４５６７８９"))
            fax = f"ＦＡＸ：{area}（{mid}）{int(local) + 1:04d}".translate(
                str.maketrans("0123456789", "０１２３４５６７８９"))
        elif style == 2:
            tel, fax = f"電話 ({area}) {mid}-{local}", f"ファクス ({area}) {mid}-{int(local) + 1:04d}"
        else:
            tel, fax = f"代表 {area}.{mid}.{local}", f"Fax {area}.{mid}.{int(local) + 1:04d}"
        out.append(f"<div class='office'><h3>{pref.split('市')[0][-3:]}営業所</h3>"
                   f"<p>〒{rng.randrange(100, 1000)}-{rng.randrange(0, 10000):04d} {pref}{rng.randrange(1, 9)}丁目"
                   f"{rng.randrange(1, 30)}番{rng.randrange(1, 20)}号<br>{tel}　{fax}</p>"
                   f"<p>営業時間 9:00〜17:30（土日祝休）</p></div>")
    return "<section id='offices'><h2>拠点一覧</h2>" + "".join(out) + "</section>"


def products():
    rows = []
    for i in range(900):
        item = rng.choice(ITEMS)
        rows.append(f"<tr><td>NV-{rng.randrange(100, 999)}{chr(65 + i % 26)}</td><td>{item}</td>"
                    f"<td>呼び径 {rng.choice([8, 10, 15, 20, 25, 32, 40, 50])}A</td>"
                    f"<td>{rng.randrange(1, 300) * 100:,}円</td><td>{2015 + i % 9}.{1 + i % 12:02d}</td></tr>")
    return ("<section id='products'><h2>製品一覧</h2><table class='c-table'><tr><th>型式</th><th>品名</th>"
            "<th>サイズ</th><th>希望小売価格</th><th>発売</th></tr>" + "".join(rows) + "</table></section>")


def news():
    items = []
    for i in range(120):
        text = rng.choice(NEWS).format(rng.choice(ITEMS))
        items.append(f"<li><time>{2024 - i // 12}.{12 - i % 12:02d}.{1 + i % 28:02d}</time>"
                     f"<a href='/news/{2024 - i // 12}/{i:03d}/'>{text}</a></li>")
    return "<section id='news'><h2>お知らせ</h2><ul>" + "".join(items) + "</ul></section>"


def cf_email(address, key=0x2B):
    return f"{key:02x}" + "".join(f"{ord(c) ^ key:02x}" for c in address)


def contact():
    return ("<section id='contact'><h2>お問い合わせ</h2>"
            "<p>製品に関するご質問・お見積りは下記フォームよりお送りください。"
            "※営業・勧誘目的のお電話やメールはご遠慮ください。</p>"
            "<form class='wpcf7-form' method='post'><input name='your-name'><input type='email' name='your-email'>"
            "<textarea name='your-message'></textarea><button>送信</button></form>"
            "<p>メール：<a href='mailto:sales@naniwa-valve.co.jp'>sales@naniwa-valve.co.jp</a>　"
            f"採用担当：<a href='/cdn-cgi/l/email-protection#{cf_email('saiyo@naniwa-valve.co.jp')}'>"
            "[email&#160;protected]</a></p>"
            "<iframe src='https://docs.google.com/forms/d/e/1FAIpQLSe-naniwa/viewform?embedded=true'></iframe>"
            "</section>")


def footer():
    links = "".join(f"<li><a href='/sitemap/{i:03d}/'>{rng.choice(ITEMS)}</a></li>" for i in range(120))
    return (f"<footer><ul class='sitemap'>{links}</ul><p>浪華バルブ工業株式会社　〒541-0041 大阪府大阪市中央区北浜2-1-5"
            "　TEL 06-6201-3300 / FAX 06-6201-3301</p><p>&copy; Naniwa Valve Co., Ltd.</p></footer>")


def main():
    page = ("<!DOCTYPE html><html lang='ja'><head><meta charset='utf-8'>"
            "<title>浪華バルブ工業株式会社｜産業用バルブ・配管機器の総合メーカー</title>"
            "<meta name='description' content='大阪・北浜の産業用バルブ・配管機器メーカー。'>"
            + css() + script() + "</head><body>" + nav() + "<main>" + company() + offices() + products()
            + news() + contact() + "</main>" + footer() + "</body></html>\n")
    path = pathlib.Path(__file__).parent / "data" / "scrape_page.html"
    path.write_text(page, encoding="utf-8")
    print(f"{path}: {len(page.encode('utf-8'))} bytes")


if __name__ == "__main__":
    main()

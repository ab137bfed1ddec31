#!/usr/bin/env python3
"""Fills the database of a kovanta-server data folder (schema made by one server start) with a
large account: N companies with analysis and call memo, 2N calls, 2N draft e-mails, 1,500
activities, as bench_bootstrap_snapshot does. Some companies are due for a call today.

    fill_account.py <data folder> <companies>
"""
import datetime
import sqlite3
import sys

folder, companies = sys.argv[1], int(sys.argv[2])
db = sqlite3.connect(f"{folder}/kovanta.db")
tenant = db.execute("SELECT id FROM tenants LIMIT 1").fetchone()[0]
today = datetime.date.today().isoformat()

analysis = ('{"industry":"製造業","summary":"' + "精密部品の加工と組立を行う企業。" * 6 +
            '","services":["切削加工","組立"],"customers":"関西一円の機械メーカー",'
            '"features":["短納期","小ロット"],"painPoints":["人手不足","受注の波"],"confidence":"high"}')
memo = ('{"opening":"' + "お世話になっております。" * 4 +
        '","points":["記帳の手間","月次の見える化"],"questions":["経理のご担当は"],"caution":"昼休みは避ける"}')
body = "突然のご連絡失礼いたします。弊社のサービスのご案内です。" * 8

with db:
    db.executemany(
        "INSERT INTO companies (id, tenant_id, lead_key, name, industry, address, url, source, "
        "source_detail, \"trigger\", status, owner, phones, faxes, emails, forms, sales_refusal, "
        "unsubscribed, call_ng, analysis, call_memo, site_title, site_excerpt, next_call_at, "
        "last_contact_at, api_cost_jpy, tags, created_at) VALUES (?, ?, ?, ?, '製造業', "
        "'兵庫県神戸市中央区加納町6-5-1', ?, 'マップ検索', '税理士 / 神戸市', '', '未着手', '', "
        "'[\"078-123-4567\"]', '[]', ?, '[]', '', 0, 0, ?, ?, '会社案内', '', ?, '', 12.5, '[]', ?)",
        ((f"c{i}", tenant, f"place:{i}", f"株式会社テスト製作所{i}", f"https://example{i}.co.jp/",
          f'["info@example{i}.co.jp"]', analysis, memo,
          f"{today}T10:00" if i % 50 == 0 else "", f"2026-12-01T09:{i % 60:02d}")
         for i in range(companies)))
    db.executemany(
        "INSERT INTO call_logs (id, tenant_id, company_id, at, user, phone, result, note, next_at) "
        "VALUES (?, ?, ?, '2026-12-10T10:00', '営業', '078-123-4567', '不在', '午後に再架電', '')",
        ((f"l{i}", tenant, f"c{i % companies}") for i in range(2 * companies)))
    db.executemany(
        "INSERT INTO messages (id, tenant_id, company_id, channel, \"to\", subject, body, status, "
        "profile_id, scheduled_at, sent_at, approved_by, error, unsubscribe_token) VALUES (?, ?, ?, "
        "'email', 'info@example.co.jp', 'ご挨拶', ?, '下書き', '', '', '', '', '', ?)",
        ((f"m{i}", tenant, f"c{i % companies}", body, f"t{i}") for i in range(2 * companies)))
    db.executemany(
        "INSERT INTO activities (id, tenant_id, company_id, at, user, type, detail) "
        "VALUES (?, ?, ?, '2026-12-11T11:00', '営業', '架電', '架電: 不在')",
        ((f"a{i}", tenant, f"c{i % companies}") for i in range(1500)))
db.close()

#pragma once
// Test support: report data written by hand, for the writers' tests.
#include "app/services/reports/report_data.hpp"
#include "app/services/reports/report_fixture.hpp"

namespace kovanta::reports::testing {

// Three days with activity, two users, two call results and two sources.
inline ReportData sample_report() {
    ReportData d;
    d.tenant = "テスト商事";
    d.start = day("2025-03-01");
    d.end = day("2025-03-03");
    d.generated_at = "2025-03-04 09:15";
    d.summary = {
        {"新規リード", 3, "期間内に登録された企業"},
        {"架電", 4, "つながった率 75.0%（不在・番号違いを除く）"},
        {"アポ獲得", 1, "架電あたり 25.0%"},
        {"メール送信", 1234, "送信失敗・返送 1 件"},
        {"フォーム送信", 0, "担当者が送信済みにした件数"},
        {"受注", 1, "ステータスを「受注」に変更した件数"},
        {"配信停止", 0, "配信停止リストへの登録"},
        {"API料金（目安）", 12, "円（Serper・Gemini など。請求は各サービスから）"},
    };
    d.daily = {
        {"2025-03-01", 1, 2, 0, 1000}, {"2025-03-02", 0, 0, 0, 0}, {"2025-03-03", 2, 2, 1, 234}};
    d.users = {{"佐藤", 3, 1, 2, 0, 1, 1, 9}, {"鈴木", 1, 0, 0, 0, 0, 0, 1}};
    d.call_results = {{"受付", 3}, {"アポ獲得", 1}};
    d.statuses = {{"未着手", 5}, {"アプローチ中", 2}, {"商談中", 1},
                  {"受注", 1},   {"失注", 0},         {"対象外", 0}};
    d.sources = {{"マップ検索", 2}, {"CSV取込", 1}};
    return d;
}

// The same range with nothing in it, as build_report gives it.
inline ReportData empty_report() {
    ReportData d = sample_report();
    for (auto& row : d.summary) row.number = 0;
    d.daily = {{"2025-03-01"}};
    d.end = d.start;
    d.users.clear();
    d.call_results.clear();
    for (auto& row : d.statuses) row.second = 0;
    d.sources.clear();
    return d;
}

}  // namespace kovanta::reports::testing

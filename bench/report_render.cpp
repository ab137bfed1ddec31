// The activity report over 366 days of a busy database: 10,000 companies, 20,000 calls, 30,000
// activities, 10,000 e-mails and 20,000 usage records. Times build_report, render_xlsx and
// render_pdf separately (medians), each beside its floor measured in the same run:
// build_report beside reading the same rows with no counting; each writer beside writing the
// report of an empty range (the fixed cost of a workbook or a document with its font). The whole
// download (counting and one writer) is shown beside the counting alone.
// Usage: bench_report_render [runs]
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/access/account.hpp"
#include "app/db/records/company_status.hpp"
#include "app/db/stamps.hpp"
#include "app/services/reports/collect.hpp"
#include "app/services/reports/pdf.hpp"
#include "app/services/reports/xlsx.hpp"
#include "app/testing/temp_database.hpp"

namespace {

using kovanta::db::UnitOfWork;
using namespace kovanta::reports;
using Steady = std::chrono::steady_clock;

constexpr int kCompanies = 10'000;
// The lists here are indexed in fill() by a remainder with a literal size (8 results, 5 of each
// other kind), so a change of length must be made there too.
const char* const kResults[] = {"受付",     "不在",     "担当者不在",     "アポ獲得",
                                "番号違い", "資料送付", "NG（興味なし）", "折り返し待ち"};
const char* const kUsers[] = {"佐藤", "鈴木", "高橋", "田中", "伊藤"};
const char* const kSources[] = {"マップ検索", "国税庁API", "ニュース", "CSV取込", "手入力"};
const char* const kTypes[] = {"架電", "メモ", "メール承認", "ステータス変更", "フォーム送信"};

// "2024-MM-DDTHH:MM" for day `d` (0..365) of the leap year 2024.
std::string stamp(int d, int minute) {
    // Days past the end wrap to the start of the year: a second call three days after day 365
    // gives 368 % 366 = 2, which is 3 January. All rows thus stay inside the reported year.
    const std::chrono::sys_days day =
        std::chrono::sys_days{std::chrono::year{2024} / 1 / 1} + std::chrono::days{d % 366};
    char text[40];
    // Hours stay between 08 and 17 however large `minute` grows: 630 gives 8 + 10 % 10 = 8 and 630
    // % 60 = 30, so 08:30.
    std::snprintf(text, sizeof text, "%sT%02d:%02d", iso_date(day).c_str(), 8 + minute / 60 % 10,
                  minute % 60);
    return text;
}

// Writes everything in one unit of work with a single commit at the end. Remainders of the loop
// counters choose the values, so apart from the generated ids the data is the same in each
// execution.
void fill(kovanta::testing::TempDatabase& database, const std::string& tenant_id) {
    UnitOfWork uow(database.pool(), UnitOfWork::Mode::kWrite);
    auto& db = uow.db();
    SQLite::Statement company(
        db,
        "INSERT INTO companies (id, tenant_id, lead_key, name, industry, "
        "address, url, source, source_detail, trigger, status, owner, phones, "
        "faxes, emails, forms, sales_refusal, unsubscribed, call_ng, "
        "site_title, site_excerpt, next_call_at, last_contact_at, "
        "api_cost_jpy, tags, created_at) VALUES (?, ?, ?, ?, '', '', '', ?, "
        "'', '', ?, '', '[]', '[]', '[]', '[]', '', 0, 0, '', '', '', '', 0, "
        "'[]', ?)");
    SQLite::Statement call(db,
                           "INSERT INTO call_logs (id, tenant_id, company_id, at, user, phone, "
                           "result, note, next_at) VALUES (?, ?, ?, ?, ?, '', ?, '', '')");
    SQLite::Statement activity(db,
                               "INSERT INTO activities (id, tenant_id, company_id, at, user, type, "
                               "detail) VALUES (?, ?, ?, ?, ?, ?, ?)");
    SQLite::Statement mail(db,
                           "INSERT INTO messages (id, tenant_id, company_id, channel, \"to\", "
                           "subject, body, status, profile_id, scheduled_at, sent_at, "
                           "approved_by, error, unsubscribe_token) VALUES (?, ?, ?, 'email', '', "
                           "'', '', ?, '', '', ?, '', '', '')");
    SQLite::Statement usage(db,
                            "INSERT INTO usage_records (id, tenant_id, job_id, company_id, at, "
                            "service, units, usd, jpy, detail) VALUES (?, ?, '', ?, ?, 'serper', "
                            "1, 0, 0.45, '')");
    // Binds the id and tenant first and the values from parameter 3 on, so they must come in the
    // order of the placeholders and in full: a missing one would keep the previous row's binding.
    // The default id is evaluated anew at each call, giving every row its own.
    auto run = [&tenant_id](SQLite::Statement& q, std::vector<std::string> values,
                            const std::string& id = kovanta::new_id()) {
        q.reset();
        q.bind(1, id);
        q.bind(2, tenant_id);
        int i = 3;
        for (const auto& v : values) q.bind(i++, v);
        q.exec();
    };
    for (int c = 0; c < kCompanies; ++c) {
        const std::string id = kovanta::new_id();
        // Spreads the companies evenly over the year: c = 0 gives day 0, 5000 gives 183 and 9999
        // gives 365. Multiplying before dividing keeps the fraction from being lost.
        const int day = c * 366 / kCompanies;
        // The id is passed explicitly here because the rows below refer to it.
        run(company,
            {"name:" + id, "株式会社" + id, kSources[c % 5], kovanta::kCompanyStatuses[c % 6],
             stamp(day, c)},
            id);
        for (int k = 0; k < 2; ++k) {
            run(call, {id, stamp(day + k * 3, c + k), kUsers[(c + k) % 5], kResults[(c + k) % 8]});
        }
        for (int k = 0; k < 3; ++k) {
            // True for the third activity of every tenth company, so 1,000 of the 30,000
            // activities carry the 受注 detail.
            const bool won = k == 2 && c % 10 == 0;
            run(activity, {id, stamp(day + k, c + 7 * k), kUsers[(c + k) % 5], kTypes[(c + k) % 5],
                           won ? "商談中 → 受注" : "詳細"});
        }
        // Every twentieth company's mail failed, 500 of 10,000, so both statuses selected by the
        // floor's query occur.
        run(mail, {id, c % 20 == 0 ? "失敗" : "送信済み", stamp(day + 1, c)});
        for (int k = 0; k < 2; ++k) run(usage, {id, stamp(day, c + k)});
    }
    uow.commit();
}

// Reads every row build_report reads and nothing more.
long long read_rows(UnitOfWork& uow, const std::string& tenant_id) {
    // All five queries take the tenant, the start and the end in that order, which lets one loop
    // bind them all.
    const char* queries[] = {
        "SELECT at, user, result FROM call_logs WHERE tenant_id = ? AND at >= ? AND at < ?",
        "SELECT sent_at, status FROM messages WHERE tenant_id = ? AND sent_at >= ? AND sent_at < "
        "? AND channel = 'email' AND status IN ('送信済み', '失敗')",
        "SELECT user, type, detail FROM activities WHERE tenant_id = ? AND at >= ? AND at < ?",
        "SELECT created_at, source FROM companies WHERE tenant_id = ? AND created_at >= ? AND "
        "created_at < ?",
        "SELECT jpy FROM usage_records WHERE tenant_id = ? AND at >= ? AND at < ?",
    };
    long long bytes = 0;
    for (const char* sql : queries) {
        SQLite::Statement q(uow.db(), sql);
        q.bind(1, tenant_id);
        q.bind(2, "2024-01-01T00:00");
        // The end is exclusive. Stamps of this form sort as text in time order, so
        // "2024-12-31T17:59" is still below it and the whole last day is included.
        q.bind(3, "2025-01-01T00:00");
        while (q.executeStep()) {
            // Asking for the size makes SQLite fetch each column's value, numbers included as
            // text, without copying it into a string.
            for (int i = 0; i < q.getColumnCount(); ++i) bytes += q.getColumn(i).getBytes();
        }
    }
    return bytes;
}

double time_ms(const std::function<void()>& work) {
    const auto started = Steady::now();
    work();
    return std::chrono::duration<double, std::milli>(Steady::now() - started).count();
}

// Sorts a copy, which matters here: the totals at the end of main pair the samples by index and
// need them in the order of the rounds. Needs at least one value.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

// Fills a temporary database once, then in each round times the counting, the two writers and
// their three floors, so that a slow moment of the machine tends to touch a figure and its
// baseline alike.
int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::stoi(argv[1]) : 9;
    kovanta::testing::TempDatabase database;
    kovanta::db::Tenant tenant;
    {
        UnitOfWork uow(database.pool(), UnitOfWork::Mode::kWrite);
        tenant = kovanta::ensure_account(uow).first;
    }
    // Changes only this local record, which is what build_report receives; nothing is written to
    // the database here.
    tenant.name = "ベンチ商事";
    const double fill_ms = time_ms([&] { fill(database, tenant.id); });

    const Date first = std::chrono::year{2024} / 1 / 1;
    const Date last = std::chrono::year{2024} / 12 / 31;
    // Lies years after the seeded data, so a report of this single day has no rows and leaves the
    // writers with their fixed cost.
    const Date quiet = std::chrono::year{2030} / 1 / 1;
    std::vector<double> build, floor_build, xlsx, floor_xlsx, pdf, floor_pdf;
    ReportData data, empty;
    size_t xlsx_bytes = 0, pdf_bytes = 0;
    // One round more than asked, as round 0 is discarded: 9 runs make 10 rounds.
    for (int i = 0; i <= runs; ++i) {
        UnitOfWork uow(database.pool(), UnitOfWork::Mode::kRead);
        // Has to come before the writers, which render the `data` it leaves behind; their own
        // times therefore contain no counting.
        const double b = time_ms([&] { data = build_report(uow, tenant, first, last); });
        const double fb = time_ms([&] { read_rows(uow, tenant.id); });
        // Not timed: it only prepares the input for the two writer floors.
        empty = build_report(uow, tenant, quiet, quiet);
        // Keeping the size uses the result and gives the figure printed later, which is that of
        // the last round.
        const double x = time_ms([&] { xlsx_bytes = render_xlsx(data).size(); });
        const double fx = time_ms([&] { render_xlsx(empty); });
        const double p = time_ms([&] { pdf_bytes = render_pdf(data).size(); });
        const double fp = time_ms([&] { render_pdf(empty); });
        if (i == 0) continue;  // warm-up: caches, the font's first load
        build.push_back(b);
        floor_build.push_back(fb);
        xlsx.push_back(x);
        floor_xlsx.push_back(fx);
        pdf.push_back(p);
        floor_pdf.push_back(fp);
    }

    std::printf("data: %d companies, %zu days, filled in %.0f ms\n", kCompanies, data.daily.size(),
                fill_ms);
    std::printf("files: XLSX %zu bytes, PDF %zu bytes\n", xlsx_bytes, pdf_bytes);
    std::printf("runs counted: %d (one warm-up)\n", runs);
    std::printf("%-34s %12s %12s %8s\n", "figure (median, ms)", "kovanta", "baseline", "ratio");
    // Divides the two medians rather than taking a median of ratios, so the printed ratio agrees
    // with the two columns beside it.
    auto row = [](const char* name, const std::vector<double>& k, const std::vector<double>& b) {
        std::printf("%-34s %12.1f %12.1f %8.2f\n", name, median(k), median(b),
                    median(k) / median(b));
    };
    row("build_report / reading the rows", build, floor_build);
    row("render_xlsx / empty range", xlsx, floor_xlsx);
    row("render_pdf / empty range", pdf, floor_pdf);
    std::vector<double> xlsx_total, pdf_total;
    // Adds times from the same round; the vectors are filled together and have equal length. With
    // 40 ms of counting and 60 ms of writing, a download takes 100 ms.
    for (size_t i = 0; i < build.size(); ++i) {
        xlsx_total.push_back(build[i] + xlsx[i]);
        pdf_total.push_back(build[i] + pdf[i]);
    }
    // The baseline is now the counting itself, so the ratio shows what the writer adds: 100 ms
    // against 40 ms prints 2.50.
    row("XLSX download / build_report", xlsx_total, build);
    row("PDF download / build_report", pdf_total, build);
    return 0;
}

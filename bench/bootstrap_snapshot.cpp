// Time of GET /api/bootstrap on a large account, beside its floor: the same rows read from the
// same database file, plus the same number of bytes sent by a minimal cpp-httplib server over the
// same loopback connection kind — everything but the views.
//
//   bench_bootstrap_snapshot [companies] [runs]    (defaults 10000 and 7; calls and messages are
//   twice the companies, activities 1500)
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.hpp"
#include "support/seed.hpp"
#include "support/server_process.hpp"
#include "testing/free_port.hpp"
#include "testing/temp_folder.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock cannot jump when the system time is adjusted, so a difference of two readings
// is a true duration; it is returned as fractional milliseconds.
double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A GET with libcurl, the body kept in memory (as a browser would): milliseconds to the last
// byte, or a negative figure when it failed.
double timed_get(const std::string& url, std::size_t& bytes) {
    std::string body;
    // On entry `bytes` is the size the caller expects, so the buffer is allocated before the clock
    // starts and growing it does not add to the measured time. The first call passes 0 and
    // reserves nothing.
    body.reserve(bytes);
    CURL* curl = curl_easy_init();
    // libcurl copies the header text, so the temporary string may go at once, but it keeps using
    // the list itself, which therefore has to live until the transfer is over.
    curl_slist* headers = curl_slist_append(
        nullptr, (std::string("Authorization: Bearer ") + itest::kTestToken).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // The unary plus turns the lambda into a plain function pointer. curl_easy_setopt is variadic
    // and would otherwise receive a closure object that libcurl cannot call.
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
            // libcurl hands the body over in pieces. Returning any count other than the one
            // received would make it abort the transfer with a write error.
            static_cast<std::string*>(out)->append(data, size * count);
            return size * count;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // The handle is new in each call and has no connection to reuse, so connecting is part of the
    // measured time, for the snapshot and for the minimal server alike.
    const auto start = Clock::now();
    const CURLcode code = curl_easy_perform(curl);
    const double elapsed = ms_since(start);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // The size is written back even after a failure; the return value alone tells whether the
    // request succeeded.
    bytes = body.size();
    // A transfer that completes with a status other than 200 also gives -1, so a quick error page
    // cannot pass for a fast answer.
    return code == CURLE_OK && status == 200 ? elapsed : -1.0;
}

// Works on its own copy, so the caller's samples keep their order. Needs at least one value; with
// an even count it takes the upper middle one, as 3 from {1, 2, 3, 4}.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Ids follow the loop counter (c0, c1, ...), so the later inserts can rebuild a company's id from
// a number instead of keeping a list.
void fill(SQLite::Database& db, const std::string& tenant, int companies) {
    // The raw strings are halves of one JSON object: the first ends inside the open quote of
    // "summary", the repeated sentence fills that value, and the next begins by closing the quote.
    // The sentence must therefore hold no character JSON would need escaped.
    const std::string analysis =
        R"({"industry":"製造業","summary":")" + repeat("精密部品の加工と組立を行う企業。", 6) +
        R"(","services":["切削加工","組立"],"customers":"関西一円の機械メーカー","features":["短納期","小ロット"],"painPoints":["人手不足","受注の波"],"confidence":"high"})";
    const std::string memo =
        R"({"opening":")" + repeat("お世話になっております。", 4) +
        R"(","points":["記帳の手間","月次の見える化"],"questions":["経理のご担当は"],"caution":"昼休みは避ける"})";
    const std::string body = repeat("突然のご連絡失礼いたします。弊社のサービスのご案内です。", 8);
    // One transaction covers all the tables, so SQLite commits once rather than after each row,
    // and an exception before the commit rolls everything back.
    SQLite::Transaction tx(db);
    SQLite::Statement company(
        db,
        "INSERT INTO companies (id, tenant_id, lead_key, name, industry, address, url, source, "
        "source_detail, \"trigger\", status, owner, phones, faxes, emails, forms, sales_refusal, "
        "unsubscribed, call_ng, analysis, call_memo, site_title, site_excerpt, next_call_at, "
        "last_contact_at, api_cost_jpy, tags, created_at) VALUES (?, ?, ?, ?, '製造業', "
        "'兵庫県神戸市中央区加納町6-5-1', ?, 'マップ検索', '税理士 / 神戸市', '', '未着手', '', "
        "'[\"078-123-4567\"]', '[]', ?, '[]', '', 0, 0, ?, ?, '会社案内', '', '', '', 12.5, '[]', "
        "?)");
    for (int i = 0; i < companies; ++i) {
        const std::string id = "c" + std::to_string(i);
        company.bind(1, id);
        company.bind(2, tenant);
        company.bind(3, "place:" + std::to_string(i));
        company.bind(4, "株式会社テスト製作所" + std::to_string(i));
        company.bind(5, "https://example" + std::to_string(i) + ".co.jp/");
        company.bind(6, "[\"info@example" + std::to_string(i) + ".co.jp\"]");
        company.bind(7, analysis);
        company.bind(8, memo);
        company.bind(9, "2026-12-01T09:00");
        company.exec();
        // A statement that has been run must be reset before SQLite accepts new bindings; the
        // prepared SQL is kept for the next row.
        company.reset();
    }
    // Each collected address keeps the page it was read on.
    SQLite::Statement source(db,
                             "INSERT INTO email_sources (id, tenant_id, company_id, email, "
                             "page_url, found_at) VALUES (?, ?, ?, ?, ?, '2026-12-01T09:00')");
    for (int i = 0; i < companies; ++i) {
        source.bind(1, "s" + std::to_string(i));
        source.bind(2, tenant);
        source.bind(3, "c" + std::to_string(i));
        // Builds the same address that was stored in the company's e-mail list, so the source row
        // matches it.
        source.bind(4, "info@example" + std::to_string(i) + ".co.jp");
        source.bind(5, "https://example" + std::to_string(i) + ".co.jp/company/");
        source.exec();
        source.reset();
    }
    SQLite::Statement call(db,
                           "INSERT INTO call_logs (id, tenant_id, company_id, at, user, phone, "
                           "result, note, next_at) VALUES (?, ?, ?, '2026-12-10T10:00', '営業', "
                           "'078-123-4567', '不在', '午後に再架電', '')");
    SQLite::Statement message(
        db,
        "INSERT INTO messages (id, tenant_id, company_id, channel, \"to\", subject, body, status, "
        "profile_id, scheduled_at, sent_at, approved_by, error, unsubscribe_token) VALUES (?, ?, "
        "?, 'email', 'info@example.co.jp', 'ご挨拶', ?, '下書き', '', '', '', '', '', ?)");
    // The remainder spreads the rows evenly: with 10000 companies, l0 and l10000 both belong to
    // c0, giving each company two calls and two messages.
    for (int i = 0; i < 2 * companies; ++i) {
        const std::string company_id = "c" + std::to_string(i % companies);
        call.bind(1, "l" + std::to_string(i));
        call.bind(2, tenant);
        call.bind(3, company_id);
        call.exec();
        call.reset();
        message.bind(1, "m" + std::to_string(i));
        message.bind(2, tenant);
        message.bind(3, company_id);
        message.bind(4, body);
        message.bind(5, "t" + std::to_string(i));
        message.exec();
        message.reset();
    }
    SQLite::Statement activity(db,
                               "INSERT INTO activities (id, tenant_id, company_id, at, user, "
                               "type, detail) VALUES (?, ?, ?, '2026-12-11T11:00', '営業', "
                               "'架電', '架電: 不在')");
    // The count is fixed whatever the number of companies. With 10000, c0 to c1499 get one
    // activity each; with 100, each company gets 15.
    for (int i = 0; i < 1500; ++i) {
        activity.bind(1, "a" + std::to_string(i));
        activity.bind(2, tenant);
        activity.bind(3, "c" + std::to_string(i % companies));
        activity.exec();
        activity.reset();
    }
    tx.commit();
}

// The rows the snapshot reads, every column taken as text.
double rows_ms(const std::filesystem::path& file, const std::string& tenant) {
    // The connection is opened before the clock starts, so the floor holds preparing and reading
    // the queries but not opening the file.
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    const auto start = Clock::now();
    std::size_t seen = 0;
    for (const char* table :
         {"companies", "contacts", "email_sources", "call_logs", "messages", "activities"}) {
        // SQLite cannot bind a table name as a parameter, so it is joined in from the constant
        // list above; the tenant is bound as usual.
        SQLite::Statement q(db, std::string("SELECT * FROM ") + table + " WHERE tenant_id = ?");
        q.bind(1, tenant);
        while (q.executeStep()) {
            // Adding up the lengths makes use of each text, and the total also shows whether
            // anything was read.
            for (int c = 0; c < q.getColumnCount(); ++c)
                seen += std::strlen(q.getColumn(c).getText());
        }
    }
    const double elapsed = ms_since(start);
    if (seen == 0) std::fprintf(stderr, "no rows\n");
    return elapsed;
}

}  // namespace

// Seeds a database used by the real server, starts the minimal server beside it, then alternates
// the two requests with a direct read of the rows, so all three figures of a round come from the
// same conditions.
int main(int argc, char** argv) {
    const int companies = argc > 1 ? std::stoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::stoi(argv[2]) : 7;
    kovanta::testing::TempFolder folder;
    itest::ServerProcess server({folder.path(), {}, {}, true});
    {
        // The block ends the seeding connection before anything is measured.
        itest::Seed seed(folder.path() / "kovanta.db");
        fill(seed.db(), seed.tenant_id(), companies);
    }
    const std::string tenant = [&] {
        itest::Seed seed(folder.path() / "kovanta.db");
        return seed.tenant_id();
    }();

    const int minimal_port = kovanta::testing::free_port();
    itest::ChildProcess minimal({{KOVANTA_MINIMAL_SERVER, std::to_string(minimal_port)}, {}});
    httplib::Client minimal_client("127.0.0.1", minimal_port);
    // The result converts to false while nothing listens on the port yet, so this waits until the
    // child process accepts requests.
    while (!minimal_client.Get("/api/meta"))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    const std::string snapshot_url =
        "http://127.0.0.1:" + std::to_string(server.port()) + "/api/bootstrap";
    std::vector<double> snapshot, floors;
    std::size_t bytes = 0;
    // Runs one round more than asked: 7 runs make 8 rounds, of which round 0 is dropped.
    for (int i = 0; i <= runs; ++i) {
        const double elapsed = timed_get(snapshot_url, bytes);
        // Passed in as the expected size, so both requests reserve their buffer the same way once
        // the size is known; afterwards it holds what the minimal server really sent.
        std::size_t same = bytes;
        const double send_ms = timed_get("http://127.0.0.1:" + std::to_string(minimal_port) +
                                             "/bytes?n=" + std::to_string(bytes),
                                         same);
        // Unequal sizes would make the floor describe a different transfer, so they end the
        // benchmark just as a failed request does.
        if (elapsed < 0 || send_ms < 0 || same != bytes) {
            std::fprintf(stderr, "a request failed\n");
            return 1;
        }
        if (i == 0) continue;  // warm-up: the page cache, the first connection
        snapshot.push_back(elapsed);
        // Reading and sending are added within one round and the median is taken of the sums, not
        // of each part apart.
        floors.push_back(rows_ms(folder.path() / "kovanta.db", tenant) + send_ms);
    }
    const double ours = median(snapshot);
    const double floor = median(floors);
    std::printf("companies %d, calls %d, messages %d, activities 1500: answer %.1f MB\n", companies,
                2 * companies, 2 * companies, static_cast<double>(bytes) / 1e6);
    std::printf("GET /api/bootstrap       %8.1f ms (median of %d)\n", ours, runs);
    // A ratio of 1.50 means that the endpoint takes half as long again as reading the rows and
    // sending the bytes.
    std::printf("rows read + same bytes sent %5.1f ms  ratio %.2f\n", floor, ours / floor);
    return 0;
}

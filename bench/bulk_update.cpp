// Time of POST /api/companies/bulk changing the status of every one of 10,000 companies, beside the
// same request for 100 of them (what every request costs whatever its size).
//
//   bench_bulk_update [companies] [runs]    (defaults 10000 and 7)
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/seed.hpp"
#include "support/server_process.hpp"
#include "testing/temp_folder.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

std::vector<std::string> fill(SQLite::Database& db, const std::string& tenant, int companies) {
    SQLite::Transaction tx(db);
    SQLite::Statement company(
        db,
        "INSERT INTO companies (id, tenant_id, lead_key, name, industry, address, "
        "url, source, source_detail, trigger, status, owner, phones, faxes, emails, "
        "forms, sales_refusal, unsubscribed, call_ng, site_title, site_excerpt, "
        "next_call_at, last_contact_at, api_cost_jpy, tags, created_at) VALUES "
        "(?, ?, ?, '株式会社ベンチ', '', '', '', '', '', '', '未着手', '', '[]', "
        "'[]', '[]', '[]', '', 0, 0, '', '', '', '', 0, '[]', '2026-12-01T00:00')");
    std::vector<std::string> ids;
    for (int i = 0; i < companies; ++i) {
        ids.push_back("c" + std::to_string(i));
        company.bind(1, ids.back());
        company.bind(2, tenant);
        company.bind(3, "key-" + ids.back());
        company.exec();
        company.reset();
    }
    tx.commit();
    return ids;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds of one bulk status change; every run moves the companies to another status, so
// each one writes a row and an activity per company.
double timed_bulk(httplib::Client& client, const std::vector<std::string>& ids, int run) {
    static const char* kStatuses[] = {"アプローチ中", "商談中", "未着手"};
    const json body = {{"ids", ids}, {"status", kStatuses[run % 3]}};
    const auto start = Clock::now();
    const auto res = client.Post("/api/companies/bulk", body.dump(), "application/json");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!res || res->status != 200) throw std::runtime_error("bulk change failed");
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    const int companies = argc > 1 ? std::stoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::stoi(argv[2]) : 7;
    kovanta::testing::TempFolder folder;
    itest::ServerProcess server({folder.path(), {}, {}, true});
    std::vector<std::string> ids;
    {
        itest::Seed seed(folder.path() / "kovanta.db");
        ids = fill(seed.db(), seed.tenant_id(), companies);
    }
    const std::vector<std::string> few(ids.begin(), ids.begin() + std::min(100, companies));
    auto client = server.client();
    client->set_read_timeout(std::chrono::seconds(120));
    client->set_tcp_nodelay(true);  // as a browser does: no 40 ms wait between headers and body
    std::vector<double> all, small;
    for (int i = 0; i <= runs; ++i) {
        const double a = timed_bulk(*client, ids, i);
        const double s = timed_bulk(*client, few, i);
        if (i == 0) continue;  // warm-up
        all.push_back(a);
        small.push_back(s);
    }
    std::printf("POST /api/companies/bulk, %d companies %8.1f ms (median of %d)\n", companies,
                median(all), runs);
    std::printf("the same, 100 companies          %8.1f ms  ratio %.1f\n", median(small),
                median(all) / median(small));
    return 0;
}

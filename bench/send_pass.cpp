// The worker's send pass when nothing is due: 20,000 approved e-mails over 50 tenants, every one
// planned for tomorrow. Prints the query plans of the pass, then the pass's median time beside the
// floor: one indexed look for a due e-mail per tenant, which no pass can skip.
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/db/records/account.hpp"
#include "app/db/stamps.hpp"
#include "app/services/send_queue/send_queue.hpp"
#include "app/testing/temp_database.hpp"

using namespace kovanta;

namespace {

// Fills a temporary database, prints the query plans, then times two lambdas with the same median
// helper: the full send pass and a bare lookup loop. Both open a write unit of work on the same
// pool inside the timed call, so that cost is in both figures and largely drops out of the
// comparison. The fill must come first, because the plans and both timings depend on its rows and
// on the statistics gathered after it.
constexpr int kTenants = 50;
constexpr int kMailsPerTenant = 400;

// Everything goes in through one unit of work, so the 40,000 company and message rows share a
// single commit instead of paying for one each.
void fill(db::ConnectionPool& pool) {
    db::UnitOfWork uow(pool, db::UnitOfWork::Mode::kWrite);
    auto& db = uow.db();
    SQLite::Statement company(
        db,
        "INSERT INTO companies (id, tenant_id, lead_key, name, industry, address, "
        "url, source, source_detail, trigger, status, owner, phones, faxes, emails, "
        "forms, sales_refusal, unsubscribed, call_ng, site_title, site_excerpt, "
        "next_call_at, last_contact_at, api_cost_jpy, tags, created_at) VALUES "
        "(?, ?, ?, '会社', '', '', '', '', '', '', '未着手', '', '[]', '[]', '[]', "
        "'[]', '', 0, 0, '', '', '', '', 0, '[]', '2026-12-01T00:00')");
    SQLite::Statement message(
        db,
        "INSERT INTO messages (id, tenant_id, company_id, channel, \"to\", subject, "
        "body, status, profile_id, scheduled_at, sent_at, approved_by, error, "
        "unsubscribe_token) VALUES (?, ?, ?, 'email', ?, '件名', '本文', '送信予約', "
        "'', '2026-12-17T09:00', '', '', '', ?)");
    for (int t = 0; t < kTenants; ++t) {
        db::Tenant tenant;
        tenant.id = new_id();
        tenant.name = "テナント" + std::to_string(t);
        tenant.rules = {{"weekdaysOnly", false}, {"startHour", 0}, {"endHour", 24}};
        tenant.created_at = "2026-12-01T00:00";
        db::insert_tenant(db, tenant);
        // Each message gets a company of its own, inserted first because the message stores its
        // id. The lead key is built from that fresh id, so no two companies share one.
        for (int m = 0; m < kMailsPerTenant; ++m) {
            const auto company_id = new_id();
            company.bind(1, company_id);
            company.bind(2, tenant.id);
            company.bind(3, "key-" + company_id);
            company.exec();
            // A stepped SQLite statement must be reset before it can be bound again. Reset keeps
            // the old bindings, which is harmless here because the next round overwrites every
            // parameter.
            company.reset();
            message.bind(1, new_id());
            message.bind(2, tenant.id);
            message.bind(3, company_id);
            message.bind(4, "info" + std::to_string(m) + "@example.jp");
            message.bind(5, new_uuid_hex());
            message.exec();
            message.reset();
        }
    }
    uow.commit();
    // ANALYZE stores table and index statistics for SQLite's planner. It runs after the rows are
    // in, so that the plans reflect the filled tables.
    db.exec("ANALYZE");
}

void print_plans(db::ConnectionPool& pool) {
    const char* queries[] = {
        "SELECT id FROM tenants t WHERE EXISTS (SELECT 1 FROM messages m WHERE m.tenant_id = t.id "
        "AND m.status = '送信予約') ORDER BY id",
        "SELECT COUNT(*) FROM messages WHERE tenant_id = 'x' AND status = '送信済み' AND channel = "
        "'email' AND sent_at >= '2026-12-16T09:00'",
        "SELECT id FROM messages WHERE tenant_id = 'x' AND status = '送信予約' AND channel = "
        "'email' "
        "AND scheduled_at <= '2026-12-16T10:00' ORDER BY scheduled_at LIMIT 1",
    };
    db::UnitOfWork uow(pool, db::UnitOfWork::Mode::kRead);
    for (const char* sql : queries) {
        std::printf("%s\n", sql);
        // EXPLAIN QUERY PLAN describes the query without running it, so the made-up tenant id 'x'
        // need not exist. Column 3 of its result is the readable detail text.
        SQLite::Statement plan(uow.db(), std::string("EXPLAIN QUERY PLAN ") + sql);
        while (plan.executeStep()) std::printf("  %s\n", plan.getColumn(3).getText());
    }
}

template <typename F>
double median_ms(int runs, F f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    // With the default 51 runs this is index 25, the exact middle; an even count gives the upper
    // of the two middle values. A few slow outliers barely move it, unlike a mean.
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 51;
    testing::TempDatabase database;
    fill(database.pool());
    print_plans(database.pool());

    SendQueueOptions options;
    options.dry_run = false;
    // Any attempt to send ends the process, so a pass that wrongly picked up a mail could not
    // yield a figure.
    options.sender = [](db::UnitOfWork&, const db::Tenant&, const std::string&, const std::string&,
                        const std::string&,
                        const std::string&) { std::abort(); };  // nothing is due
    SendQueue queue(std::move(options));
    // 10:00 on 16 December lies 23 hours before the planned time of every mail, 09:00 on the 17th.
    const LocalMoment now =
        std::chrono::local_days{std::chrono::year{2026} / 12 / 16} + std::chrono::hours(10);
    const double pass = median_ms(runs, [&] {
        db::UnitOfWork uow(database.pool(), db::UnitOfWork::Mode::kWrite);
        queue.process_send_queue(uow, now);
    });
    const double floor = median_ms(runs, [&] {
        db::UnitOfWork uow(database.pool(), db::UnitOfWork::Mode::kWrite);
        std::vector<std::string> ids;
        // The ids are collected before the lookups start, and one prepared statement then serves
        // all 50 tenants.
        SQLite::Statement tenants(uow.db(), "SELECT id FROM tenants");
        while (tenants.executeStep()) ids.push_back(tenants.getColumn(0).getString());
        SQLite::Statement due(
            uow.db(),
            "SELECT id FROM messages WHERE tenant_id = ? AND status = '送信予約' AND "
            "channel = 'email' AND scheduled_at <= ? ORDER BY scheduled_at LIMIT 1");
        for (const auto& id : ids) {
            due.bind(1, id);
            // The same moment as `now`, written as text. Fixed-width stamps sort in time order, so
            // '2026-12-17T09:00' is not <= this value and every lookup comes back empty.
            due.bind(2, "2026-12-16T10:00");
            due.executeStep();
            due.reset();
        }
    });
    std::printf("send pass, %d approved e-mails over %d tenants, none due: %.3f ms\n",
                kTenants * kMailsPerTenant, kTenants, pass);
    std::printf("floor (one due-mail lookup per tenant): %.3f ms; ratio %.2f\n", floor,
                pass / floor);
}

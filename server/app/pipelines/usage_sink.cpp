/*
 * Turns what the tracker has recorded into stored usage rows and sums a tenant's current month
 * back out of them. The sink remembers how far it has read, so a record is booked by one flush
 * only and goes to the company given in that call. The job's total grows in memory while the
 * company's cost is also written to the database, so the caller must save the job in the same
 * transaction.
 */
#include "app/pipelines/usage_sink.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/db/records/company.hpp"
#include "app/db/records/usage_record.hpp"
#include "app/db/stamps.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta {

namespace {

constexpr std::size_t kDetailMax = 300;

}  // namespace

UsageSink::UsageSink(db::Job& job, leadgen::UsageTracker& tracker) : job_(job), tracker_(tracker) {}

double UsageSink::flush(db::UnitOfWork& uow, db::Company* company) {
    const auto records = tracker_.records_since(position_);
    position_ += records.size();
    const double rate = tracker_.pricing().usd_jpy;
    double total = 0.0;
    for (const auto& r : records) {
        db::UsageRecord row;
        row.id = new_id();
        row.tenant_id = job_.tenant_id;
        row.job_id = job_.id;
        row.company_id = company ? company->id : std::string();
        row.at = now_str();
        row.service = r.service;
        row.units = r.units;
        row.usd = r.usd;
        row.jpy = r.usd * rate;
        row.detail = leadgen::utf8_prefix(r.detail, kDetailMax);
        db::insert_usage_record(uow.db(), row);
        total += row.jpy;
    }
    job_.cost_jpy += total;
    // With usage of 0.02 USD at a rate of 150, 3 yen go both onto the object in hand and into its
    // row.
    if (company != nullptr && total != 0.0) {
        company->api_cost_jpy += total;
        db::add_company_cost(uow.db(), company->id, total);
    }
    return total;
}

double month_cost_jpy(db::UnitOfWork& uow, const std::string& tenant_id) {
    SQLite::Statement q(uow.db(),
                        "SELECT COALESCE(SUM(jpy), 0) FROM usage_records WHERE tenant_id = ? "
                        "AND substr(at, 1, 7) = ?");
    q.bind(1, tenant_id);
    // Compares the leading seven characters, so now_str() and today_str() must begin with the same
    // form of year and month.
    q.bind(2, today_str().substr(0, 7));
    return q.executeStep() ? q.getColumn(0).getDouble() : 0.0;
}

}  // namespace kovanta

/*
 * Stores background jobs and the companies they touched. A job is inserted whole and then written
 * in two ways: the progress update leaves the status column alone, while the full update adds
 * status and time stamps on top of it. A running job can therefore save its counters without
 * overwriting a status set from elsewhere, and read that status back separately.
 */
#include "app/db/records/job.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/db/row.hpp"
#include "app/db/stamps.hpp"

namespace kovanta::db {

namespace {

// Shared by the SELECT and the INSERT, so both follow one order. A change here must be matched in
// the reads of find_job and in the placeholders and binds of insert_job, 17 of each.
constexpr const char* kJobColumns =
    "id, tenant_id, kind, source, condition, params, status, processed, total, found, merged, "
    "started_at, finished_at, cost_jpy, user, error, pending_company_id";

}  // namespace

std::optional<Job> find_job(SQLite::Database& db, const std::string& tenant_id,
                            const std::string& id) {
    SQLite::Statement q(
        db, std::string("SELECT ") + kJobColumns + " FROM jobs WHERE tenant_id = ? AND id = ?");
    q.bind(1, tenant_id);
    q.bind(2, id);
    if (!q.executeStep()) return std::nullopt;
    Job j;
    int i = 0;
    // Each call moves on one column, so the assignments below must stay in the order of
    // kJobColumns; swapping two lines would swap their values.
    auto next = [&]() { return q.getColumn(i++); };
    j.id = text_or(next());
    j.tenant_id = text_or(next());
    j.kind = text_or(next(), "collect");
    j.source = text_or(next());
    j.condition = text_or(next());
    // params is kept as JSON text in the column; an empty object is the fallback, the same as the
    // member's default.
    j.params = json_or(next(), nlohmann::json::object());
    j.status = text_or(next(), "待機中");
    j.processed = int_or(next());
    j.total = int_or(next());
    j.found = int_or(next());
    j.merged = int_or(next());
    j.started_at = text_or(next());
    j.finished_at = text_or(next());
    j.cost_jpy = real_or(next());
    j.user = text_or(next());
    j.error = text_or(next());
    j.pending_company_id = text_or(next());
    return j;
}

void insert_job(SQLite::Database& db, const Job& j) {
    SQLite::Statement q(db, std::string("INSERT INTO jobs (") + kJobColumns +
                                ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    int i = 1;
    q.bind(i++, j.id);
    q.bind(i++, j.tenant_id);
    q.bind(i++, j.kind);
    q.bind(i++, j.source);
    q.bind(i++, j.condition);
    q.bind(i++, json_text(j.params));
    q.bind(i++, j.status);
    // The cast picks one bind overload. Where int64_t is long, a plain long long matches none
    // exactly and the call would be ambiguous.
    q.bind(i++, static_cast<int64_t>(j.processed));
    q.bind(i++, static_cast<int64_t>(j.total));
    q.bind(i++, static_cast<int64_t>(j.found));
    q.bind(i++, static_cast<int64_t>(j.merged));
    q.bind(i++, j.started_at);
    q.bind(i++, j.finished_at);
    q.bind(i++, j.cost_jpy);
    q.bind(i++, j.user);
    q.bind(i++, j.error);
    q.bind(i++, j.pending_company_id);
    q.exec();
}

void update_job_progress(SQLite::Database& db, const Job& j) {
    SQLite::Statement q(db,
                        "UPDATE jobs SET processed = ?, total = ?, found = ?, merged = ?, "
                        "cost_jpy = ?, error = ?, pending_company_id = ? WHERE id = ?");
    q.bind(1, static_cast<int64_t>(j.processed));
    q.bind(2, static_cast<int64_t>(j.total));
    q.bind(3, static_cast<int64_t>(j.found));
    q.bind(4, static_cast<int64_t>(j.merged));
    q.bind(5, j.cost_jpy);
    q.bind(6, j.error);
    q.bind(7, j.pending_company_id);
    q.bind(8, j.id);
    q.exec();
}

void update_job(SQLite::Database& db, const Job& j) {
    // Two statements write the one row. Outside a transaction they commit separately, so a reader
    // could see the new counters with the old status.
    update_job_progress(db, j);
    SQLite::Statement q(db,
                        "UPDATE jobs SET status = ?, started_at = ?, finished_at = ? WHERE id = ?");
    q.bind(1, j.status);
    q.bind(2, j.started_at);
    q.bind(3, j.finished_at);
    q.bind(4, j.id);
    q.exec();
}

void add_job_company(SQLite::Database& db, const Job& job, const std::string& company_id) {
    // The id is new on each call, so a repeated pair is only ignored through a unique constraint
    // on the pair itself.
    SQLite::Statement q(db,
                        "INSERT OR IGNORE INTO job_companies (id, tenant_id, job_id, company_id) "
                        "VALUES (?, ?, ?, ?)");
    q.bind(1, new_id());
    q.bind(2, job.tenant_id);
    q.bind(3, job.id);
    q.bind(4, company_id);
    q.exec();
}

// Asks the table rather than a loaded Job, so a status written since the load is seen. An unknown
// id gives an empty string.
std::string job_status(SQLite::Database& db, const std::string& id) {
    SQLite::Statement q(db, "SELECT status FROM jobs WHERE id = ?");
    q.bind(1, id);
    return q.executeStep() ? text_or(q.getColumn(0)) : std::string();
}

}  // namespace kovanta::db

/*
 * Writes company and message rows through its own SQLite connection while the server uses the same
 * file. The constructor looks up the tenant that both inserts attach their rows to, so the server
 * must have created its tables and tenant first. Ids come from one counter shared by both methods.
 */
#include "support/seed.hpp"

namespace itest {

// Opened without the create flag: a missing file throws and no empty database appears.
Seed::Seed(const std::filesystem::path& database_file)
    : db_(database_file.string(), SQLite::OPEN_READWRITE) {
    // Waits up to 5 s for a lock the server holds, where SQLite would otherwise report busy at
    // once.
    db_.setBusyTimeout(5000);
    tenant_id_ = db_.execAndGet("SELECT id FROM tenants").getString();
}

std::string Seed::company(const std::string& name, const std::string& phones_json,
                          const std::string& emails_json, const std::string& url,
                          const std::string& status, const std::string& sales_refusal) {
    // The counter is shared: a first company is c1-<pid>, and a message after it m2-<pid>.
    const std::string id = "c" + std::to_string(++next_) + "-" + std::to_string(::getpid());
    // Bind numbers count the question marks, not the columns: url is the seventh column but
    // parameter 5. "trigger" is quoted because it is an SQL keyword.
    SQLite::Statement q(db_,
                        "INSERT INTO companies (id, tenant_id, lead_key, name, industry, address, "
                        "url, source, source_detail, \"trigger\", status, owner, phones, faxes, "
                        "emails, forms, sales_refusal, unsubscribed, call_ng, site_title, "
                        "site_excerpt, next_call_at, last_contact_at, api_cost_jpy, tags, "
                        "created_at) VALUES (?, ?, ?, ?, '', '', ?, '手入力', '', '', ?, '', ?, "
                        "'[]', ?, '[]', ?, 0, 0, '', '', '2026-01-01T10:00', '', 0, '[]', "
                        "'2026-01-01T09:00')");
    q.bind(1, id);
    q.bind(2, tenant_id_);
    // Built from the id, so two companies with the same name still get different lead keys.
    q.bind(3, "seed:" + id);
    q.bind(4, name);
    q.bind(5, url);
    q.bind(6, status);
    q.bind(7, phones_json);
    q.bind(8, emails_json);
    q.bind(9, sales_refusal);
    q.exec();
    return id;
}

std::string Seed::message(const std::string& company_id, const std::string& channel,
                          const std::string& status, const std::string& to) {
    const std::string id = "m" + std::to_string(++next_) + "-" + std::to_string(::getpid());
    SQLite::Statement q(
        db_,
        "INSERT INTO messages (id, tenant_id, company_id, channel, \"to\", subject, "
        "body, status, profile_id, scheduled_at, sent_at, approved_by, error, "
        "unsubscribe_token) VALUES (?, ?, ?, ?, ?, '件名', '本文', ?, '', '', '', "
        "'', '', 'token')");
    q.bind(1, id);
    q.bind(2, tenant_id_);
    q.bind(3, company_id);
    q.bind(4, channel);
    // The recipient comes before the status here, the reverse of the method's parameters; swapping
    // the two would store each in the other's column.
    q.bind(5, to);
    q.bind(6, status);
    q.exec();
    return id;
}

}  // namespace itest

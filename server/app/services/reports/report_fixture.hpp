/*
 * Lets a test fill a database through small writer methods and read the result through report().
 * Each writer goes through run(), which commits its own unit of work, so a later report() can read
 * the rows in a separate one. The constructor creates the account first, because the rows written
 * afterwards carry the tenant's id, and then one host company to which calls and mails are
 * attached.
 */
#pragma once
// Test support: a real temporary database with the tenant and its first user, and short ways to
// store the records a report counts.
#include <SQLiteCpp/Statement.h>

#include <cstdio>
#include <string>

#include "app/access/account.hpp"
#include "app/db/records/company.hpp"
#include "app/db/stamps.hpp"
#include "app/services/reports/collect.hpp"
#include "app/testing/temp_database.hpp"

namespace kovanta::reports::testing {

// "YYYY-MM-DD" as a date.
inline Date day(const char* iso) {
    // A field that does not parse stays 0, and month 0 or day 0 gives a date whose ok() is false.
    int y = 0;
    unsigned m = 0, d = 0;
    std::sscanf(iso, "%d-%u-%u", &y, &m, &d);
    return Date{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
}

class ReportFixture {
  public:
    ReportFixture() {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        auto [tenant, user] = ensure_account(uow);
        tenant_ = tenant;
        user_ = user.name;
        // The date in 2000 keeps this company out of the new companies of any later range; it
        // exists so that calls and mails have a company to point to.
        host_ = company("2000-01-01T00:00", "手入力", "対象外");
    }

    const db::Tenant& tenant() const { return tenant_; }
    // The name of the tenant's first (active) user.
    const std::string& user() const { return user_; }
    db::ConnectionPool& pool() { return database_.pool(); }

    std::string company(const std::string& created_at, const std::string& source = "手入力",
                        const std::string& status = "未着手") {
        db::Company c;
        c.id = new_id();
        c.tenant_id = tenant_.id;
        // Built from the fresh id, so companies made here do not share a key.
        c.lead_key = "name:" + c.id;
        c.name = "株式会社" + c.id;
        c.source = source;
        c.status = status;
        c.created_at = created_at;
        run([&](SQLite::Database& db) { db::insert_company(db, c); });
        return c.id;
    }

    void call(const std::string& at, const std::string& user, const std::string& result) {
        insert(
            "INSERT INTO call_logs (id, tenant_id, company_id, at, user, phone, result, note, "
            "next_at) VALUES (?, ?, ?, ?, ?, '', ?, '', '')",
            {new_id(), tenant_.id, host_, at, user, result});
    }

    // The placeholders take id, tenant, company, channel, status, sent_at and token in that order;
    // the other columns are fixed. Each message gets a new token.
    void mail(const std::string& sent_at, const std::string& status,
              const std::string& channel = "email") {
        insert(
            "INSERT INTO messages (id, tenant_id, company_id, channel, \"to\", subject, body, "
            "status, profile_id, scheduled_at, sent_at, approved_by, error, unsubscribe_token) "
            "VALUES (?, ?, ?, ?, 'a@example.jp', '', '', ?, '', '', ?, '', '', ?)",
            {new_id(), tenant_.id, host_, channel, status, sent_at, new_uuid_hex()});
    }

    // company_id is NULL, so these activities belong to the tenant but to no company.
    void activity(const std::string& at, const std::string& user, const std::string& type,
                  const std::string& detail = "") {
        insert(
            "INSERT INTO activities (id, tenant_id, company_id, at, user, type, detail) "
            "VALUES (?, ?, NULL, ?, ?, ?, ?)",
            {new_id(), tenant_.id, at, user, type, detail});
    }

    void usage(const std::string& at, double jpy) {
        // Binds by hand because `jpy` is a double, while insert() takes only strings.
        run([&](SQLite::Database& db) {
            SQLite::Statement q(db,
                                "INSERT INTO usage_records (id, tenant_id, job_id, company_id, at, "
                                "service, units, usd, jpy, detail) VALUES (?, ?, '', '', ?, "
                                "'serper', 1, 0, ?, '')");
            q.bind(1, new_id());
            q.bind(2, tenant_.id);
            q.bind(3, at);
            q.bind(4, jpy);
            q.exec();
        });
    }

    void add_user(const std::string& name, bool active) {
        db::User u;
        u.id = new_id();
        u.tenant_id = tenant_.id;
        u.name = name;
        // Taken from the id, so users with the same name still get different addresses.
        u.email = u.id + "@example.jp";
        u.active = active;
        run([&](SQLite::Database& db) { db::insert_user(db, u); });
    }

    // Both days are included, and each call builds the report anew from what is stored by then.
    ReportData report(const char* first, const char* last) {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kRead);
        return build_report(uow, tenant_, day(first), day(last));
    }

  private:
    // Runs `write` on the connection of a new write unit of work and then commits. When `write`
    // throws, the commit is not reached.
    template <typename F>
    void run(F&& write) {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        write(uow.db());
        uow.commit();
    }

    // Binds the values as text in list order. SQLite numbers parameters from 1, so the list must
    // match the question marks of `sql` in number and order.
    void insert(const char* sql, std::initializer_list<std::string> values) {
        run([&](SQLite::Database& db) {
            SQLite::Statement q(db, sql);
            int i = 1;
            for (const auto& v : values) q.bind(i++, v);
            q.exec();
        });
    }

    // Declared first, so it is ready before the constructor's body uses it and is destroyed after
    // the other members.
    kovanta::testing::TempDatabase database_;
    db::Tenant tenant_;
    std::string user_;
    std::string host_;
};

}  // namespace kovanta::reports::testing

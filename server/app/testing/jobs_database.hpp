#pragma once
// Test support for the job code: a database with one tenant, its user and chosen keys.
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/VariadicBind.h>

#include <string>
#include <vector>

#include "app/access/account.hpp"
#include "app/db/records/credential.hpp"
#include "app/db/stamps.hpp"
#include "app/db/unit_of_work.hpp"
#include "app/testing/temp_database.hpp"

namespace kovanta::testing {

class JobsDatabase {
  public:
    JobsDatabase() : JobsDatabase(std::vector<std::string>{"serper", "gemini", "nta"}) {}
    explicit JobsDatabase(const std::vector<std::string>& keys) {
        db::UnitOfWork uow(database_.pool(), db::UnitOfWork::Mode::kWrite);
        ensure_account(uow);
        tenant_id_ = uow.db().execAndGet("SELECT id FROM tenants").getString();
        user_id_ = uow.db().execAndGet("SELECT id FROM users").getString();
        for (const auto& key : keys) add_key(uow, key);
        uow.commit();
    }
    void add_key(db::UnitOfWork& uow, const std::string& key, const std::string& value = "sealed") {
        db::Credential c;
        c.id = new_id();
        c.tenant_id = tenant_id_;
        c.key = key;
        c.encrypted_value = value;
        c.status = value.empty() ? "発行待ち" : "接続OK";
        db::insert_credential(uow.db(), c);
    }
    db::ConnectionPool& pool() { return database_.pool(); }
    const std::string& tenant_id() const { return tenant_id_; }
    const std::string& user_id() const { return user_id_; }
    // One statement with each `?` bound to the next argument, never pasted into the text. count()
    // and text() read the first column of the first row (and throw when there is none); exec()
    // commits its change.
    template <class... Args>
    long long count(const std::string& sql, const Args&... args) {
        db::UnitOfWork uow(pool(), db::UnitOfWork::Mode::kRead);
        return first_column(uow, sql, args...).getInt64();
    }
    template <class... Args>
    std::string text(const std::string& sql, const Args&... args) {
        db::UnitOfWork uow(pool(), db::UnitOfWork::Mode::kRead);
        return first_column(uow, sql, args...).getString();
    }
    template <class... Args>
    void exec(const std::string& sql, const Args&... args) {
        db::UnitOfWork uow(pool(), db::UnitOfWork::Mode::kWrite);
        SQLite::Statement q(uow.db(), sql);
        SQLite::bind(q, args...);
        q.exec();
        uow.commit();
    }

  private:
    template <class... Args>
    static SQLite::Column first_column(db::UnitOfWork& uow, const std::string& sql,
                                       const Args&... args) {
        SQLite::Statement q(uow.db(), sql);
        SQLite::bind(q, args...);
        q.executeStep();
        return q.getColumn(0);  // keeps the statement alive
    }

    TempDatabase database_;
    std::string tenant_id_;
    std::string user_id_;
};

}  // namespace kovanta::testing

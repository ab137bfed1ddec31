#pragma once
// Test support for the job code: a database with one tenant, its user and chosen keys.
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
    long long count(const std::string& sql) {
        db::UnitOfWork uow(pool(), db::UnitOfWork::Mode::kRead);
        return uow.db().execAndGet(sql).getInt64();
    }
    std::string text(const std::string& sql) {
        db::UnitOfWork uow(pool(), db::UnitOfWork::Mode::kRead);
        return uow.db().execAndGet(sql).getString();
    }

private:
    TempDatabase database_;
    std::string tenant_id_;
    std::string user_id_;
};

}  // namespace kovanta::testing

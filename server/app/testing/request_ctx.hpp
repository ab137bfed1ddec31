#pragma once
// Test support for code that runs inside a request: a database with the account, a Ctx over a
// writing unit of work as the router builds it, and a probe for an open write transaction.
#include <functional>
#include <string>

#include "app/access/account.hpp"
#include "app/access/ctx.hpp"
#include "app/errors/api_error.hpp"
#include "app/testing/jobs_database.hpp"

namespace kovanta::testing {

struct Refusal {
    int status = 0;  // 0: not refused
    std::string detail;
};

class RequestDatabase : public JobsDatabase {
  public:
    RequestDatabase() : JobsDatabase(std::vector<std::string>{}) {}

    // Runs `handler` as one request: commits when it returns, rolls back when it throws.
    // Returns the ApiError it threw, if any.
    Refusal request(const std::function<void(Ctx&)>& handler) {
        db::UnitOfWork uow(pool(), db::UnitOfWork::Mode::kWrite);
        auto [tenant, user] = ensure_account(uow);
        Ctx ctx{uow, std::move(user), std::move(tenant)};
        try {
            handler(ctx);
        } catch (const ApiError& e) {
            return {e.status(), e.detail()};
        }
        uow.commit();
        return {};
    }

    // True when another connection can take the write lock right now.
    bool can_write_now() {
        auto lease = pool().acquire();
        lease->setBusyTimeout(0);
        try {
            lease->exec("BEGIN IMMEDIATE");
        } catch (const std::exception&) {
            return false;
        }
        lease->exec("ROLLBACK");
        return true;
    }
};

}  // namespace kovanta::testing

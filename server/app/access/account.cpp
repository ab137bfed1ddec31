/*
 * Looks up the first tenant and its first user and inserts whichever is missing. The single commit
 * at the end stores a new tenant together with its user, along with whatever else the caller has
 * pending in the unit of work.
 */
#include "app/access/account.hpp"

#include "app/db/stamps.hpp"
#include "app/policy/sending_rules.hpp"

namespace kovanta {

std::pair<db::Tenant, db::User> ensure_account(db::UnitOfWork& uow) {
    auto& db = uow.db();
    auto tenant = db::first_tenant(db);
    if (!tenant) {
        db::Tenant created;
        created.id = new_id();
        created.rules = default_rules();
        created.budget = default_budget();
        created.created_at = now_str();
        db::insert_tenant(db, created);
        tenant = std::move(created);
    }
    // A tenant without a user, found or just created, gets the default administrator.
    auto user = db::first_user(db, tenant->id);
    if (!user) {
        db::User created;
        created.id = new_id();
        created.tenant_id = tenant->id;
        created.name = kDefaultUserName;
        created.role = kAdminRole;
        db::insert_user(db, created);
        user = std::move(created);
    }
    uow.commit();
    return {std::move(*tenant), std::move(*user)};
}

}  // namespace kovanta

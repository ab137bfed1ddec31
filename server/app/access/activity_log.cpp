/*
 * Builds activity rows and inserts them through the caller's unit of work. new_activity needs no
 * database, so rows can be prepared first and stored later.
 */
#include "app/access/activity_log.hpp"

#include "app/db/stamps.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta {

db::Activity new_activity(const std::string& tenant_id,
                          const std::optional<std::string>& company_id, const std::string& type,
                          const std::string& detail, const std::string& user) {
    // The values are positional, so this order has to match the declaration of db::Activity.
    return {new_id(),
            tenant_id,
            company_id,
            now_str(),
            user,
            type,
            leadgen::utf8_prefix(detail, kActivityDetailMax)};
}

db::Activity log_activity(db::UnitOfWork& uow, const std::string& tenant_id,
                          const std::optional<std::string>& company_id, const std::string& type,
                          const std::string& detail, const std::string& user) {
    auto activity = new_activity(tenant_id, company_id, type, detail, user);
    db::insert_activity(uow.db(), activity);
    // The caller gets the row as stored, with the new id and the shortened detail.
    return activity;
}

}  // namespace kovanta

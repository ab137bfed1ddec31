/*
 * Looks up whether an address is held for one tenant, matching either address stored with a held
 * reply.
 */
#include "app/policy/reply_holds.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/policy/domains.hpp"

namespace kovanta {

bool is_held_address(db::UnitOfWork& uow, const std::string& tenant_id,
                     const std::string& address) {
    SQLite::Statement q(uow.db(),
                        "SELECT 1 FROM held_replies WHERE tenant_id = ? AND ? IN (address, "
                        "from_address) LIMIT 1");
    q.bind(1, tenant_id);
    // Only the argument is lowercased; the stored columns are compared as they are.
    q.bind(2, lower(address));
    return q.executeStep();
}

}  // namespace kovanta

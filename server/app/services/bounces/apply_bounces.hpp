#pragma once
// What a permanent bounce does: the newest e-mail sent to the address fails, the address goes on
// the do-not-contact list (once), every draft or approved e-mail to it stops, and the event is
// logged. Writes through the caller's transaction and does not commit.
#include <string>
#include <vector>

#include "app/db/unit_of_work.hpp"
#include "app/services/bounces/bounce_parser.hpp"

namespace kovanta::bounces {

// Returns how many bounces matched an e-mail the tenant really sent.
int apply_bounces(db::UnitOfWork& uow, const std::string& tenant_id,
                  const std::vector<Bounce>& bounces);

}  // namespace kovanta::bounces

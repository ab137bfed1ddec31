#pragma once
// What a permanent bounce does: the newest e-mail sent to the address fails, the address goes on
// the do-not-contact list (once), every draft or approved e-mail to it stops, and the event is
// logged. A refusal of the sender fails that e-mail and is logged, but suppresses and stops
// nothing. Writes through the caller's transaction and does not commit.
#include <string>
#include <vector>

#include "app/db/unit_of_work.hpp"
#include "app/services/bounces/bounce_parser.hpp"

namespace kovanta::bounces {

inline constexpr const char* kSenderRefusedError = "送信元が受信側に拒否されました";

// Returns how many bounces matched an e-mail the tenant really sent.
int apply_bounces(db::UnitOfWork& uow, const std::string& tenant_id,
                  const std::vector<Bounce>& bounces);

}  // namespace kovanta::bounces

#pragma once
// A reply that may ask to stop holds mail to its addresses (the recipient of our mail and the
// person who replied) until the user decides: the send pass leaves their approved mail waiting and
// approval is refused.
#include <string>

#include "app/db/unit_of_work.hpp"

namespace kovanta {

inline constexpr const char* kHeldForReply =
    "このアドレスからの返信が確認待ちです。「要確認の返信」で配信停止にするか送信を続けるか決めてく"
    "ださい";

bool is_held_address(db::UnitOfWork& uow, const std::string& tenant_id, const std::string& address);

// SQL condition on a messages row (its columns unqualified) that holds when no reply holds its
// recipient; for the send pass's query.
inline constexpr const char* kNotHeldCondition =
    "NOT EXISTS (SELECT 1 FROM held_replies h WHERE h.tenant_id = messages.tenant_id AND "
    "lower(messages.\"to\") IN (h.address, h.from_address))";

}  // namespace kovanta

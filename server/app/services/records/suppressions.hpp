#pragma once
// The do-not-contact list. Adding an entry stops every scheduled e-mail it now forbids.
// Nothing commits here.
#include <string>

#include "app/access/ctx.hpp"

namespace kovanta {

// Returns the new entry's id. 400 when the value is empty after trimming.
std::string add_suppression(Ctx& ctx, const std::string& kind, const std::string& value,
                            const std::string& reason);
// Messages stopped because of the entry stay stopped.
void remove_suppression(Ctx& ctx, const std::string& suppression_id);

}  // namespace kovanta

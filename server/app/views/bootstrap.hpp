#pragma once
// The snapshot of all data of the account that the interface loads after every change.
#include <string>

#include "app/access/ctx.hpp"
#include "app/settings.hpp"

namespace kovanta {

std::string bootstrap_snapshot(Ctx& ctx, const Settings& settings);

}  // namespace kovanta

#pragma once
// The snapshot and the everyday records: companies, contacts, calls, notes, messages,
// suppressions.
#include "app/context/app_context.hpp"
#include "app/http/router.hpp"

namespace kovanta {

void mount_core(Router& router, const AppContext& app);

}  // namespace kovanta

#pragma once
// The snapshot and the everyday records: companies, contacts, calls, notes, messages,
// suppressions.
#include "app/http/router.hpp"
#include "app/settings.hpp"

namespace kovanta {

void mount_core(Router& router, const Settings& settings);

}  // namespace kovanta

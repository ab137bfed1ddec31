#pragma once
// Downloads: the company list and activity history as CSV, and the activity report.
#include "app/context/app_context.hpp"
#include "app/http/router.hpp"

namespace kovanta {

void mount_export(Router& router, const AppContext& app);

}  // namespace kovanta

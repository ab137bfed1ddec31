#pragma once
// The settings screen: proposal profiles, stored keys and mail accounts with their connection
// tests, sending rules, budget, company information and options (/api/profiles*,
// /api/credentials/*, /api/settings/*).
#include "app/context/app_context.hpp"
#include "app/http/router.hpp"

namespace kovanta {

void mount_settings(Router& router, const AppContext& app);

}  // namespace kovanta

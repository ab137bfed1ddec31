#pragma once
// GET /api/meta and GET /api/health: answered without a token, hold no secret.
#include "app/http/router.hpp"
#include "app/config/env_settings.hpp"

namespace kovanta {

void mount_meta(Router& router, const Settings& settings);

}  // namespace kovanta

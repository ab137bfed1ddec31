#pragma once
// GET /api/meta and GET /api/health: answered without a token, hold no secret.
#include "app/config/env_settings.hpp"
#include "app/http/router.hpp"

namespace kovanta {

void mount_meta(Router& router, const Settings& settings);

}  // namespace kovanta

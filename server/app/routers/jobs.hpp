#pragma once
// Starting and stopping jobs, and keeping schedules: /api/jobs/*, /api/schedules*.
#include "app/http/router.hpp"

namespace kovanta {

void mount_jobs(Router& router);

}  // namespace kovanta

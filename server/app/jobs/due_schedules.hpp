#pragma once
// Turning due schedules into jobs: one run per schedule however many were missed.
#include <optional>

#include "app/db/unit_of_work.hpp"
#include "app/jobs/schedule_timing.hpp"

namespace kovanta {

// Registers a job for every enabled schedule whose next run is due at `now` (the current local
// time when absent), moves each to its next run, commits once, and returns how many jobs it
// registered. A schedule that cannot run records why and fires again at its next run.
int enqueue_due_schedules(db::UnitOfWork& uow, std::optional<LocalMoment> now = std::nullopt);

}  // namespace kovanta

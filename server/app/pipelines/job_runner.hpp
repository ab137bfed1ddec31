#pragma once
// Running one job to its end: marks it running, runs its collection or generation, and records
// how it ended. Every failure of the job is stored in its row, never passed on.
#include <stdexcept>
#include <string>

#include "app/db/records/account.hpp"
#include "app/db/records/job.hpp"
#include "app/db/records/service_profile.hpp"
#include "app/db/unit_of_work.hpp"
#include "app/jobs/job_params.hpp"
#include "app/pipelines/job_environment.hpp"

namespace kovanta {

// Ends a job early: stopped by the user or by the month's budget.
class JobStopped : public std::runtime_error {
  public:
    JobStopped() : std::runtime_error("停止") {}
};

// Ends a job early because the server is shutting down: it goes back to waiting and runs again
// from its first lead at the next start.
class JobInterrupted : public std::runtime_error {
  public:
    JobInterrupted() : std::runtime_error("中断") {}
};

void run_job(db::UnitOfWork& uow, db::Job& job, const JobEnvironment& environment);

// After every network step, before its result is stored: throws JobInterrupted when the server is
// shutting down, so a result cut short by the shutdown is never stored as if it were whole.
void check_interrupted(const JobEnvironment& environment);

// Before every lead or company: throws JobInterrupted when the server is shutting down, JobStopped
// when the job was stopped or the month's budget is spent while stopAtLimit is on (then with the
// job's error set).
void check_stop(db::UnitOfWork& uow, db::Job& job, const db::Tenant& tenant,
                const JobEnvironment& environment);

// The profile the job names when it is the tenant's, else the first active one.
std::optional<db::ServiceProfile> job_profile(db::UnitOfWork& uow, const db::Job& job,
                                              const JobParams& params);

// The user who registered the job, when there is one.
std::optional<db::User> job_owner(db::UnitOfWork& uow, const db::Job& job, const JobParams& params);

}  // namespace kovanta

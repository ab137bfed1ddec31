#pragma once
// The body of a collection job: leads from the source, then one lead at a time skipped, merged
// or enriched and stored, with analysis and drafts when the job asks for them.
#include "app/db/records/account.hpp"
#include "app/db/records/job.hpp"
#include "app/db/unit_of_work.hpp"
#include "app/jobs/job_params.hpp"
#include "app/pipelines/job_environment.hpp"

namespace kovanta {

void run_collect(db::UnitOfWork& uow, db::Job& job, const JobParams& params,
                 const db::Tenant& tenant, const JobEnvironment& environment);

}  // namespace kovanta

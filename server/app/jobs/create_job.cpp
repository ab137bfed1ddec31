/*
 * Fills a job row, inserts it and logs the activity through the caller's unit of work, so both are
 * kept or lost together with the caller's commit.
 */
#include "app/jobs/create_job.hpp"

#include "app/access/activity_log.hpp"
#include "app/db/stamps.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta {

db::Job create_job(db::UnitOfWork& uow, const std::string& tenant_id, const std::string& user_id,
                   const std::string& user_name, const std::string& kind, const std::string& source,
                   const std::string& condition, JobParams params) {
    db::Job job;
    job.id = new_id();
    job.tenant_id = tenant_id;
    job.kind = kind;
    job.source = source;
    // Only the row gets the shortened condition; the activity entry below uses the full text.
    job.condition = leadgen::utf8_prefix(condition, kConditionMax);
    // Must precede job_params_json, because the id is stored within that JSON while job.user holds
    // the name.
    params.user_id = user_id;
    job.params = job_params_json(params);
    job.user = user_name;
    job.started_at = now_str();  // the registration time until the worker starts it
    db::insert_job(uow.db(), job);
    log_activity(uow, tenant_id, std::nullopt, kind == "collect" ? "収集" : "AI生成",
                 "ジョブ登録: " + source + " / " + condition, user_name);
    return job;
}

}  // namespace kovanta

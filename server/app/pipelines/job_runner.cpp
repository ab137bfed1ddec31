#include "app/pipelines/job_runner.hpp"

#include <spdlog/spdlog.h>

#include <cstdio>

#include "app/access/activity_log.hpp"
#include "app/db/stamps.hpp"
#include "app/pipelines/generation.hpp"
#include "app/pipelines/run_collect.hpp"
#include "app/pipelines/usage_sink.hpp"
#include "app/policy/sending_rules.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta {

namespace {

constexpr std::size_t kErrorMax = 500;

std::string one_decimal(double value) {
    char out[64];
    std::snprintf(out, sizeof out, "%.1f", value);
    return out;
}

}  // namespace

std::optional<db::ServiceProfile> job_profile(db::UnitOfWork& uow, const db::Job& job,
                                              const JobParams& params) {
    const auto profiles = db::list_profiles(uow.db(), job.tenant_id);
    const std::string& wanted = params.profile_id;
    for (const auto& p : profiles) {
        if (!wanted.empty() && p.id == wanted) return p;
    }
    for (const auto& p : profiles) {
        if (p.active) return p;
    }
    return std::nullopt;
}

std::optional<db::User> job_owner(db::UnitOfWork& uow, const db::Job& job,
                                  const JobParams& params) {
    const std::string& wanted = params.user_id;
    if (wanted.empty()) return std::nullopt;
    for (auto& user : db::list_users(uow.db(), job.tenant_id)) {
        if (user.id == wanted) return user;
    }
    return std::nullopt;
}

void check_interrupted(const JobEnvironment& environment) {
    if (environment.shutting_down != nullptr && environment.shutting_down->load()) {
        throw JobInterrupted();
    }
}

void check_stop(db::UnitOfWork& uow, db::Job& job, const db::Tenant& tenant,
                const JobEnvironment& environment) {
    check_interrupted(environment);
    if (db::job_status(uow.db(), job.id) == "停止") throw JobStopped();
    // The budget as it is now: the user may have changed it while the job runs.
    const auto current = db::find_tenant(uow.db(), tenant.id);
    const auto budget = budget_of(current ? *current : tenant);
    if (budget.value("stopAtLimit", false) &&
        month_cost_jpy(uow, tenant.id) >= budget.value("monthlyJpy", 1000.0)) {
        job.error = "月間予算に達したため停止しました";
        throw JobStopped();
    }
}

void run_job(db::UnitOfWork& uow, db::Job& job, const JobEnvironment& environment) {
    const auto tenant = db::find_tenant(uow.db(), job.tenant_id);
    if (!tenant) return;
    job.status = "実行中";
    job.started_at = now_str();
    // A job interrupted by the end of the process runs again from its first lead: progress starts
    // over, while what earlier runs stored and spent stays counted (stored leads are skipped as
    // known keys, so they are not counted twice). A generation run does every company again.
    job.processed = 0;
    if (job.kind == "generate") job.found = 0;
    db::update_job(uow.db(), job);
    uow.commit();

    try {
        const auto params = read_job_params(job.source, job.params);
        if (job.kind == "generate") {
            run_generate(uow, job, params, *tenant, environment);
        } else {
            run_collect(uow, job, params, *tenant, environment);
        }
        job.status = "完了";
    } catch (const JobInterrupted&) {
        uow.rollback();
        if (db::job_status(uow.db(), job.id) != "停止") {
            // Back to waiting with what it committed; the next start runs it again.
            job.status = "待機中";
            db::update_job(uow.db(), job);
            uow.commit();
            spdlog::info("終了のためジョブを中断しました（次回起動時に再実行）: {}", job.id);
            return;
        }
        job.status = "停止";
    } catch (const JobStopped&) {
        job.status = "停止";
    } catch (const std::exception& e) {
        spdlog::error("ジョブ失敗: {}: {}", job.id, e.what());
        uow.rollback();
        const std::string message = leadgen::utf8_prefix(e.what(), kErrorMax);
        if (auto stored = db::find_job(uow.db(), job.tenant_id, job.id)) job = *stored;
        job.status = "失敗";
        job.error = message;
    }
    job.finished_at = now_str();
    db::update_job(uow.db(), job);
    log_activity(uow, job.tenant_id, std::nullopt, job.kind == "collect" ? "収集" : "AI生成",
                 "ジョブ" + job.status + ": " + job.source + " / " + job.condition + "（" +
                     std::to_string(job.found) + "社・約" + one_decimal(job.cost_jpy) + "円）",
                 job.user.empty() ? kSystemUser : job.user);
    uow.commit();
}

}  // namespace kovanta

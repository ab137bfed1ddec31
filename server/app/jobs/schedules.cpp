/*
 * Saves, changes and removes a tenant's scheduled collections. Create and update both pass through
 * apply, which checks the source and its parameters before it fills the record and works out the
 * next run. Update and delete first load the schedule under the caller's tenant, so a foreign id
 * ends in 404 before anything is written.
 */
#include "app/jobs/schedules.hpp"

#include "app/access/activity_log.hpp"
#include "app/db/stamps.hpp"
#include "app/errors/api_error.hpp"
#include "app/jobs/job_requests.hpp"
#include "app/jobs/schedule_timing.hpp"

namespace kovanta {

namespace {

constexpr const char* kNotFound = "見つかりません";

// Checks the source now, so a missing key is reported when saving rather than at the first run.
void apply(Ctx& ctx, db::Schedule& schedule, const ScheduleIn& in) {
    const auto* builder = builder_for(in.source);
    if (builder == nullptr) throw ApiError(400, "未対応の収集方法です: " + in.source);
    JobParams params;
    try {
        // The builder returns a pair, of which only the job parameters are kept; it runs here
        // mainly for its refusals.
        params = (*builder)(ctx.db, ctx.tenant.id, in.params).second;
    } catch (const JobRequestError& refused) {
        throw ApiError(400, refused.what());
    }
    // Fields are assigned only after the checks have passed, so a refused request leaves the
    // record as it was.
    schedule.name = in.name;
    schedule.source = in.source;
    schedule.params = job_params_json(params);
    schedule.frequency = in.frequency;
    schedule.weekday = in.weekday;
    schedule.time = in.time;
    schedule.enabled = in.enabled;
    // A disabled schedule carries an empty next run. Enabling it again counts from the current
    // moment, so runs missed while it was off are not made up.
    schedule.next_run_at =
        in.enabled ? next_run(in.frequency, in.weekday, in.time, local_now()) : "";
}

db::Schedule existing(Ctx& ctx, const std::string& id) {
    auto schedule = db::find_schedule(ctx.db.db(), ctx.tenant.id, id);
    if (!schedule) throw ApiError(404, kNotFound);
    return *schedule;
}

}  // namespace

db::Schedule create_schedule(Ctx& ctx, const ScheduleIn& in) {
    db::Schedule schedule;
    schedule.id = new_id();
    schedule.tenant_id = ctx.tenant.id;
    schedule.user_id = ctx.user.id;
    schedule.user = ctx.user.name;
    apply(ctx, schedule, in);
    db::insert_schedule(ctx.db.db(), schedule);
    log_activity(ctx.db, ctx.tenant.id, std::nullopt, "設定変更",
                 "定期実行「" + schedule.name + "」（" + describe(schedule) + "）を登録",
                 ctx.user.name);
    return schedule;
}

db::Schedule update_schedule(Ctx& ctx, const std::string& id, const ScheduleIn& in) {
    auto schedule = existing(ctx, id);
    apply(ctx, schedule, in);
    db::update_schedule(ctx.db.db(), schedule);
    // Saving with enabled off is logged as a stop (停止), whatever else changed in the same request.
    log_activity(ctx.db, ctx.tenant.id, std::nullopt, "設定変更",
                 "定期実行「" + schedule.name + "」を" + (schedule.enabled ? "更新" : "停止") +
                     "（" + describe(schedule) + "）",
                 ctx.user.name);
    return schedule;
}

void delete_schedule(Ctx& ctx, const std::string& id) {
    const auto schedule = existing(ctx, id);
    log_activity(ctx.db, ctx.tenant.id, std::nullopt, "設定変更",
                 "定期実行「" + schedule.name + "」を削除", ctx.user.name);
    db::delete_schedule(ctx.db.db(), id);
}

}  // namespace kovanta

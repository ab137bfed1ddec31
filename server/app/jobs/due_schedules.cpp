/*
 * Walks the due schedules, registers a collection job for each that can run, and stores the
 * outcome on the schedule. Jobs, activity entries and schedule updates share one unit of work and
 * a single commit after the loop, so an exception other than JobRequestError leaves none of them
 * committed.
 */
#include "app/jobs/due_schedules.hpp"

#include "app/access/activity_log.hpp"
#include "app/db/records/account.hpp"
#include "app/db/stamps.hpp"
#include "app/jobs/create_job.hpp"
#include "app/jobs/job_requests.hpp"

namespace kovanta {

int enqueue_due_schedules(db::UnitOfWork& uow, std::optional<LocalMoment> now) {
    // Read once, so the selection and every next run use the same moment.
    const LocalMoment moment = now.value_or(local_now());
    int registered = 0;
    for (auto schedule : db::due_schedules(uow.db(), local_stamp(moment))) {
        schedule.last_run_at = now_str();
        // Counted from the current moment, not from the missed run, which is how several missed
        // runs collapse into one.
        schedule.next_run_at =
            next_run(schedule.frequency, schedule.weekday, schedule.time, moment);
        // A missing or suspended tenant gets no job and keeps its last result, but the schedule
        // still moves on and does not stay due.
        const auto tenant = db::find_tenant(uow.db(), schedule.tenant_id);
        if (tenant && !tenant->suspended) {
            try {
                const auto* builder = builder_for(schedule.source);
                if (builder == nullptr) {
                    throw JobRequestError("未対応の収集方法です: " + schedule.source);
                }
                auto [condition, params] = (*builder)(uow, schedule.tenant_id, schedule.params);
                create_job(uow, schedule.tenant_id, schedule.user_id,
                           "定期実行（" + schedule.name + "）", "collect", schedule.source,
                           condition, std::move(params));
                schedule.last_result = "ジョブを登録しました";
                ++registered;
            } catch (const JobRequestError& refused) {
                schedule.last_result = std::string("実行できませんでした: ") + refused.what();
                log_activity(
                    uow, schedule.tenant_id, std::nullopt, "収集",
                    "定期実行「" + schedule.name + "」を実行できませんでした: " + refused.what(),
                    kSystemUser);
            }
        }
        db::update_schedule(uow.db(), schedule);
    }
    uow.commit();
    return registered;
}

}  // namespace kovanta

#pragma once
// Saving, changing and deleting schedules on behalf of a user; each logs its activity in the
// caller's transaction and leaves the commit to the caller.
#include <nlohmann/json.hpp>
#include <string>

#include "app/access/ctx.hpp"
#include "app/db/records/schedule.hpp"

namespace kovanta {

struct ScheduleIn {
    std::string name;
    std::string source;
    nlohmann::json params;
    std::string frequency = "daily";
    long long weekday = 0;
    std::string time = "07:00";
    bool enabled = true;
};

// Throw ApiError 400 with the builder's message when the source cannot run (nothing changed),
// 404 "見つかりません" for a schedule of another tenant or none.
db::Schedule create_schedule(Ctx& ctx, const ScheduleIn& in);
db::Schedule update_schedule(Ctx& ctx, const std::string& id, const ScheduleIn& in);
void delete_schedule(Ctx& ctx, const std::string& id);

}  // namespace kovanta

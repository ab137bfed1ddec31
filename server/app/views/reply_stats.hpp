#pragma once
// The dashboard's count of new replies: 返信 activities (replies that did not ask to stop) of the
// 7 days before `now`, as {"days": 7, "since": stamp, "count": n}. One indexed count query.
#include <SQLiteCpp/Database.h>

#include <string>

#include "app/db/stamps.hpp"
#include "app/http/responses.hpp"

namespace kovanta {

inline constexpr int kNewReplyDays = 7;

void reply_stats_out(JsonWriter& w, SQLite::Database& db, const std::string& tenant_id,
                     Clock::time_point now);

}  // namespace kovanta

#pragma once
// The two aggregates of the snapshot, each computed by grouped queries in the database.
#include <SQLiteCpp/Database.h>

#include <string>

#include "app/db/stamps.hpp"
#include "app/http/responses.hpp"

namespace kovanta {

// Monthly usage rows: per month and service, newest month first and, within a month, by the
// service label in descending text order.
void usage_rows_out(JsonWriter& w, SQLite::Database& db, const std::string& tenant_id);

// Per-user activity of the 7 days before `now`: {"days": 7, "since": ..., "rows": [...]}.
void team_stats_out(JsonWriter& w, SQLite::Database& db, const std::string& tenant_id,
                    Clock::time_point now);

}  // namespace kovanta

#pragma once
// The tenant's sending pause as the interface reads it: null while sending runs, else
// {"reason", "pausedAt"}.
#include <SQLiteCpp/Database.h>

#include <string>

#include "app/http/responses.hpp"

namespace kovanta {

void send_pause_out(JsonWriter& w, SQLite::Database& db, const std::string& tenant_id);
// {"sendPause": ...} as a whole answer.
std::string send_pause_answer(SQLite::Database& db, const std::string& tenant_id);

}  // namespace kovanta

#pragma once
// The replies held for the user's decision (「要確認の返信」), newest first, as
// [{"id", "companyId", "messageId", "address", "from", "subject", "text", "receivedAt",
// "modelReason"}]; "companyId" is "" when the company is gone.
#include <SQLiteCpp/Database.h>

#include <string>

#include "app/http/responses.hpp"

namespace kovanta {

void held_replies_out(JsonWriter& w, SQLite::Database& db, const std::string& tenant_id);

}  // namespace kovanta

#pragma once
// The replies already applied, by the Message-ID of the reply itself. Through the caller's
// transaction; record() does not commit.
#include <SQLiteCpp/Database.h>

#include <string>

namespace kovanta::replies {

bool already_handled(SQLite::Database& db, const std::string& tenant_id,
                     const std::string& reply_message_id);
void record_handled(SQLite::Database& db, const std::string& tenant_id,
                    const std::string& reply_message_id);

}  // namespace kovanta::replies

#pragma once
// Replies held for the user's decision (「要確認の返信」): the reply's own words, who sent it and
// the address our mail went to. Through the caller's transaction; nothing commits.
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

namespace kovanta::db {

struct HeldReply {
    std::string id;
    std::string tenant_id;
    std::string company_id;    // empty when the company is gone
    std::string message_id;    // the mail the reply answers
    std::string address;       // that mail's recipient, lower case
    std::string from_address;  // who replied, lower case
    std::string subject;
    std::string text;  // the reply's own words
    std::string received_at;
    std::string model_reason;  // the model's one line, when it was asked and stayed unsure
};

void insert_held_reply(SQLite::Database& db, const HeldReply& held);
std::optional<HeldReply> find_held_reply(SQLite::Database& db, const std::string& tenant_id,
                                         const std::string& id);
void delete_held_reply(SQLite::Database& db, const std::string& tenant_id, const std::string& id);

}  // namespace kovanta::db

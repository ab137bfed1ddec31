#pragma once
// An outreach text: an e-mail or the text for a web contact form.
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

namespace kovanta::db {

struct Message {
    std::string id;
    std::string tenant_id;
    std::string company_id;
    std::string channel;  // email, form
    std::string to;
    std::string subject;
    std::string body;
    std::string status = "下書き";
    std::string profile_id;
    std::string scheduled_at;
    std::string sent_at;
    std::string approved_by;
    std::string error;
    std::string unsubscribe_token;
};

std::optional<Message> find_message(SQLite::Database& db, const std::string& tenant_id,
                                    const std::string& id);
// The tenant's messages in this status, in storage order.
std::vector<Message> messages_in_status(SQLite::Database& db, const std::string& tenant_id,
                                        const std::string& status);
void insert_message(SQLite::Database& db, const Message& message);
// Writes every column but id, tenant_id, company_id, channel and unsubscribe_token.
void update_message(SQLite::Database& db, const Message& message);

}  // namespace kovanta::db

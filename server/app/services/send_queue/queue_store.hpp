#pragma once
// The queries of the send pass, through the caller's transaction. Each is answered from an index
// (ix_messages_queue, ix_messages_sent), so a pass over many tenants with nothing due stays cheap.
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

namespace kovanta::send_store {

// Tenants with at least one message in 送信予約, of any channel.
std::vector<std::string> tenants_with_approved(SQLite::Database& db);
// E-mails of the tenant that left with sent_at ≥ `since`: 送信済み, and 失敗 after a bounce (a
// bounce keeps sent_at; a send that failed never had one). A bounced mail went out all the same,
// so it still takes its place under perHour and perDay.
long long sent_since(SQLite::Database& db, const std::string& tenant_id, const std::string& since);
// The e-mail in 送信予約 with scheduled_at ≤ `now` and the smallest scheduled_at, among those whose
// recipient no reply holds (policy/reply_holds).
std::optional<std::string> next_due(SQLite::Database& db, const std::string& tenant_id,
                                    const std::string& now);
// Writes only the outcome columns, so edits made during the send are not overwritten.
void set_outcome(SQLite::Database& db, const std::string& message_id, const std::string& status,
                 const std::string& sent_at, const std::string& error);
// last_contact_at, and 未着手 becomes アプローチ中.
void mark_contacted(SQLite::Database& db, const std::string& company_id, const std::string& at);

struct Attempt {
    std::string message_id;
    std::string tenant_id;
};
// The Message-ID (without angle brackets) the mail leaves with.
void set_rfc_message_id(SQLite::Database& db, const std::string& message_id,
                        const std::string& rfc_message_id);
void begin_attempt(SQLite::Database& db, const Attempt& attempt, const std::string& at);
void end_attempt(SQLite::Database& db, const std::string& message_id);
std::vector<Attempt> open_attempts(SQLite::Database& db);

}  // namespace kovanta::send_store

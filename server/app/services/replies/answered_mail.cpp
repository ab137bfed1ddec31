/*
 * Finds the stored e-mail that a reply answers, trying the Message-IDs it names before falling
 * back to its sender's address. Both searches select the same columns and build their result
 * through row().
 */
#include "app/services/replies/answered_mail.hpp"

#include <SQLiteCpp/Statement.h>

namespace kovanta::replies {

namespace {

// row() reads these columns by position, so the two must change together. The quotes are needed
// because TO is an SQL keyword.
const char* const kAnsweredMailColumns =
    "SELECT id, company_id, lower(\"to\"), body FROM messages ";

AnsweredMail row(SQLite::Statement& q) {
    return {q.getColumn(0).getString(), q.getColumn(1).getString(), q.getColumn(2).getString(),
            q.getColumn(3).getString()};
}

// Neither status nor age is tested, so an id finds its mail however old it is.
std::optional<AnsweredMail> by_message_id(SQLite::Database& db, const std::string& tenant_id,
                                          const std::string& message_id) {
    SQLite::Statement q(db, std::string(kAnsweredMailColumns) +
                                "WHERE tenant_id = ? AND rfc_message_id = ? AND channel = 'email' "
                                "LIMIT 1");
    q.bind(1, tenant_id);
    q.bind(2, message_id);
    if (!q.executeStep()) return std::nullopt;
    return row(q);
}

// The address is compared with lower("to") as it stands, so it must arrive in lower case. Stamps
// compare as text, which follows time order in the form 2026-09-17T10:00. The limit is inclusive:
// with now at 2026-12-16T10:00, a mail sent at exactly 2026-09-17T10:00 still counts.
std::optional<AnsweredMail> by_address(SQLite::Database& db, const std::string& tenant_id,
                                       const std::string& address, LocalMoment now) {
    SQLite::Statement q(db,
                        std::string(kAnsweredMailColumns) +
                            "WHERE tenant_id = ? AND channel = 'email' AND status = '送信済み' "
                            "AND lower(\"to\") = ? AND sent_at >= ? ORDER BY sent_at DESC LIMIT 1");
    q.bind(1, tenant_id);
    q.bind(2, address);
    q.bind(3, local_stamp(now - std::chrono::days(kAddressLookBackDays)));
    if (!q.executeStep()) return std::nullopt;
    return row(q);
}

}  // namespace

std::optional<AnsweredMail> answered_mail(db::UnitOfWork& uow, const std::string& tenant_id,
                                          const ReplyMessage& reply, LocalMoment now) {
    // The ids are tried in the order given and the first known one wins; unknown ids are passed
    // over.
    for (const auto& id : reply.answers) {
        if (auto mail = by_message_id(uow.db(), tenant_id, id)) return mail;
    }
    if (reply.from.empty()) return std::nullopt;
    return by_address(uow.db(), tenant_id, reply.from, now);
}

// An empty id is answered false before any query, so a message without one is not taken for the
// tenant's own.
bool is_own_mail(db::UnitOfWork& uow, const std::string& tenant_id, const std::string& message_id) {
    return !message_id.empty() && by_message_id(uow.db(), tenant_id, message_id).has_value();
}

}  // namespace kovanta::replies

/*
 * Carries out what follows from a reply once its kind is known. A stop reply puts addresses on the
 * suppression list and halts their unsent messages, a held reply is stored for a decision, and any
 * other reply is only noted. The three apply functions write through the caller's unit of work and
 * log an activity under the company of the answered mail. suppress_for_reply logs nothing itself
 * but returns the addresses for the caller's text.
 */
#include "app/services/replies/apply_reply.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/access/activity_log.hpp"
#include "app/db/records/held_reply.hpp"
#include "app/db/records/suppression.hpp"
#include "app/db/stamps.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta::replies {

namespace {

// An exact comparison, so the address must be in lower case, the form in which add_suppression
// stores it.
bool address_suppressed(SQLite::Database& db, const std::string& tenant_id,
                        const std::string& address) {
    SQLite::Statement q(
        db,
        "SELECT 1 FROM suppressions WHERE tenant_id = ? AND kind = 'メールアドレス' "
        "AND value = ?");
    q.bind(1, tenant_id);
    q.bind(2, address);
    return q.executeStep();
}

// Covers drafts as well as queued messages, on any channel; sent and failed ones keep their
// status. The address must already be in lower case, as only the column is converted.
void stop_unsent(SQLite::Database& db, const std::string& tenant_id, const std::string& address) {
    SQLite::Statement stop(db,
                           "UPDATE messages SET status = '送信停止', error = ? WHERE tenant_id = ? "
                           "AND lower(\"to\") = ? AND status IN ('下書き', '送信予約')");
    stop.bind(1, kStoppedByReplyError);
    stop.bind(2, tenant_id);
    stop.bind(3, address);
    stop.exec();
}

// Gives an empty string without a subject, so callers can append the result unconditionally. The
// cut keeps a long subject from filling the history.
std::string subject_note(const ReplyMessage& reply) {
    return reply.subject.empty() ? ""
                                 : "（件名: " + leadgen::utf8_prefix(reply.subject, 100) + "）";
}

// Compares whole byte sequences, because a mark such as "。" takes three bytes in UTF-8 and a test
// of the last char could not recognise it. The size test comes first so that the subtraction
// cannot wrap.
bool ends_with(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The reply's words on one line, cut to the excerpt length. Japanese sentences run on as they
// would in a paragraph; other lines are joined by a blank.
std::string excerpt(const std::string& own_text) {
    std::string line;
    for (char c : own_text) {
        // Dropping the carriage return makes CRLF line ends behave like plain LF.
        if (c == '\r') continue;
        if (c == '\n') {
            // A blank is added only after text that does not already end in one, so empty lines
            // leave no gap: "はい。\nOK\n\nthanks" becomes "はい。OK thanks".
            const bool japanese_end = ends_with(line, "。") || ends_with(line, "、") ||
                                      ends_with(line, "！") || ends_with(line, "？");
            if (!line.empty() && line.back() != ' ' && !japanese_end) line += ' ';
            continue;
        }
        line += c;
    }
    // The prefix is shorter than the line only when something was cut off, and only then is the
    // ellipsis added, on top of the excerpt length.
    const auto cut = leadgen::utf8_prefix(line, kReplyExcerpt);
    return cut.size() < line.size() ? cut + "…" : cut;
}

}  // namespace

std::string suppress_for_reply(db::UnitOfWork& uow, const std::string& tenant_id,
                               const std::vector<std::string>& addresses, const std::string& user) {
    auto& db = uow.db();
    std::string listed;
    for (const auto& address : addresses) {
        if (!address_suppressed(db, tenant_id, address)) {
            db::insert_suppression(db, {new_id(), tenant_id, "メールアドレス", address,
                                        kStopReplyReason, now_str(), user});
        }
        stop_unsent(db, tenant_id, address);
        listed += (listed.empty() ? "" : "、") + address;
    }
    return listed;
}

void apply_stop_reply(db::UnitOfWork& uow, const std::string& tenant_id, const ReplyMessage& reply,
                      const AnsweredMail& mail) {
    std::vector<std::string> addresses{mail.to};
    if (!reply.from.empty() && reply.from != mail.to) addresses.push_back(reply.from);
    const auto listed = suppress_for_reply(uow, tenant_id, addresses, kSystemUser);
    log_activity(uow, tenant_id, mail.company_id, "配信停止",
                 reply.from + " から配信停止の返信があったため " + listed + " を配信停止に登録" +
                     subject_note(reply),
                 kSystemUser);
}

// The held record keeps the reply's own text in full for whoever decides, while the history gets
// just the excerpt. Subject and model reason are cut to 300.
void apply_held_reply(db::UnitOfWork& uow, const std::string& tenant_id, const ReplyMessage& reply,
                      const AnsweredMail& mail, const std::string& own_text,
                      const std::string& model_reason) {
    db::insert_held_reply(uow.db(), {new_id(), tenant_id, mail.company_id, mail.id, mail.to,
                                     reply.from, leadgen::utf8_prefix(reply.subject, 300), own_text,
                                     now_str(), leadgen::utf8_prefix(model_reason, 300)});
    const auto words = reply_excerpt(own_text);
    log_activity(uow, tenant_id, mail.company_id, kReplyActivity,
                 reply.from + " から返信がありました" + subject_note(reply) +
                     "。配信停止の依頼か確認が必要なため、このアドレスへの送信を保留しています" +
                     (words.empty() ? "" : ": " + words),
                 kSystemUser);
}

// Gives callers elsewhere the same shortening that the activities here use.
std::string reply_excerpt(const std::string& own_text) { return excerpt(own_text); }

// Leaves messages and suppressions alone. When the reply has no words of its own, the colon is
// dropped along with them.
void apply_other_reply(db::UnitOfWork& uow, const std::string& tenant_id, const ReplyMessage& reply,
                       const AnsweredMail& mail, const std::string& own_text) {
    const auto words = excerpt(own_text);
    log_activity(uow, tenant_id, mail.company_id, kReplyActivity,
                 reply.from + " から返信がありました" + subject_note(reply) +
                     (words.empty() ? "" : ": " + words),
                 kSystemUser);
}

}  // namespace kovanta::replies

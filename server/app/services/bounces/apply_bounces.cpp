/*
 * Carries parsed bounces over to one tenant's messages, suppressions and activity log. For each
 * bounce, apply_bounces first looks for the newest matching sent e-mail and writes nothing when
 * there is none. The sender_side flag then chooses between apply_sender_refusal and apply_one.
 * Both write through the same unit of work, so a later bounce in the list sees what an earlier one
 * changed.
 */
#include "app/services/bounces/apply_bounces.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/access/activity_log.hpp"
#include "app/db/records/suppression.hpp"
#include "app/db/stamps.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta::bounces {

namespace {

// The id serves the status update, the company_id the activity entry.
struct SentMail {
    std::string id;
    std::string company_id;
};

std::optional<SentMail> newest_sent(SQLite::Database& db, const std::string& tenant_id,
                                    const std::string& address) {
    SQLite::Statement q(db,
                        "SELECT id, company_id FROM messages WHERE tenant_id = ? AND channel = "
                        "'email' AND status = '送信済み' AND lower(\"to\") = ? "
                        "ORDER BY sent_at DESC LIMIT 1");
    q.bind(1, tenant_id);
    q.bind(2, address);
    if (!q.executeStep()) return std::nullopt;
    return SentMail{q.getColumn(0).getString(), q.getColumn(1).getString()};
}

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

void apply_one(db::UnitOfWork& uow, const std::string& tenant_id, const Bounce& bounce,
               const SentMail& sent) {
    auto& db = uow.db();
    const std::string status_note = bounce.status.empty() ? "" : "（" + bounce.status + "）";
    // Status 5.1.1 with reason 550 ends in "（5.1.1）: 550"; without a status the brackets drop out.
    const auto error = leadgen::utf8_prefix(
        "宛先に届かず返送されました" + status_note + ": " + bounce.reason, 500);
    SQLite::Statement failed(db, "UPDATE messages SET status = '失敗', error = ? WHERE id = ?");
    failed.bind(1, error);
    failed.bind(2, sent.id);
    failed.exec();

    // Without this test a second bounce of the address would add another row. The steps below run
    // either way and so catch drafts written since the first bounce.
    if (!address_suppressed(db, tenant_id, bounce.address)) {
        db::insert_suppression(db, {new_id(), tenant_id, "メールアドレス", bounce.address,
                                    "送信エラー（返送）", now_str(), kSystemUser});
    }
    // The status filter leaves sent and failed mails as they are, including the one just updated
    // above.
    SQLite::Statement stop(db,
                           "UPDATE messages SET status = '送信停止', error = "
                           "'以前の送信がエラーで返送されたため' WHERE tenant_id = ? AND "
                           "lower(\"to\") = ? AND status IN ('下書き', '送信予約')");
    stop.bind(1, tenant_id);
    stop.bind(2, bounce.address);
    stop.exec();
    log_activity(uow, tenant_id, sent.company_id, "メール送信",
                 bounce.address + " へのメールが返送されたため配信停止に登録" + status_note,
                 kSystemUser);
}

// The receiving side refused the sender, not the address: the mail failed, the address stays
// mailable, and the user is told what their own server ran into.
void apply_sender_refusal(db::UnitOfWork& uow, const std::string& tenant_id, const Bounce& bounce,
                          const SentMail& sent) {
    const std::string status_note = bounce.status.empty() ? "" : "（" + bounce.status + "）";
    const auto error = leadgen::utf8_prefix(
        std::string(kSenderRefusedError) + status_note + ": " + bounce.reason, 500);
    SQLite::Statement failed(uow.db(),
                             "UPDATE messages SET status = '失敗', error = ? WHERE id = ?");
    failed.bind(1, error);
    failed.bind(2, sent.id);
    failed.exec();
    // The limit of 400 covers only the part holding the reason, so a long reason cannot cut off
    // the closing sentence that the address was not suppressed.
    log_activity(uow, tenant_id, sent.company_id, "メール送信",
                 leadgen::utf8_prefix(
                     "送信元（あなたのメールサーバー）が受信側に拒否されました: " + bounce.address +
                         " 宛て" + status_note + " " + bounce.reason,
                     400) +
                     "。宛先は配信停止にしていません",
                 kSystemUser);
}

}  // namespace

int apply_bounces(db::UnitOfWork& uow, const std::string& tenant_id,
                  const std::vector<Bounce>& bounces) {
    int handled = 0;
    for (const auto& bounce : bounces) {
        // Looked up afresh for each bounce: two bounces of one address in the same list fail its
        // two newest sent mails.
        const auto sent = newest_sent(uow.db(), tenant_id, bounce.address);
        if (!sent) continue;
        if (bounce.sender_side) {
            apply_sender_refusal(uow, tenant_id, bounce, *sent);
        } else {
            apply_one(uow, tenant_id, bounce, *sent);
        }
        // Counts both kinds; of three bounces with one unmatched, the result is 2.
        ++handled;
    }
    return handled;
}

}  // namespace kovanta::bounces

#pragma once
// What a reply does. One that asks to stop: the addresses involved (the one the mail went to and
// the one that answered) go on the do-not-contact list with reason 「配信停止の返信」 (once), their
// drafts and approved e-mails stop, and 配信停止 is logged on the company. One that may ask to stop
// is held (「要確認の返信」): mail to both addresses waits until the user decides. Any other reply
// is logged on the company as 返信, with the start of what the person wrote. Writes through the
// caller's transaction and does not commit.
#include <string>
#include <vector>

#include "app/db/unit_of_work.hpp"
#include "app/services/replies/answered_mail.hpp"
#include "app/services/replies/reply_message.hpp"

namespace kovanta::replies {

inline constexpr const char* kStopReplyReason = "配信停止の返信";
inline constexpr const char* kReplyActivity = "返信";
inline constexpr const char* kStoppedByReplyError = "配信停止の返信があったため";
inline constexpr size_t kReplyExcerpt = 200;  // characters of the reply in its activity

void apply_stop_reply(db::UnitOfWork& uow, const std::string& tenant_id, const ReplyMessage& reply,
                      const AnsweredMail& mail);

// Adds the addresses to the do-not-contact list (once each) and stops their unsent mail; returns
// them joined by 「、」 for the activity.
std::string suppress_for_reply(db::UnitOfWork& uow, const std::string& tenant_id,
                               const std::vector<std::string>& addresses, const std::string& user);

// `model_reason`: the model's one line when it was asked and could not decide either.
void apply_held_reply(db::UnitOfWork& uow, const std::string& tenant_id, const ReplyMessage& reply,
                      const AnsweredMail& mail, const std::string& own_text,
                      const std::string& model_reason);

// The reply's words on one line, cut to kReplyExcerpt characters.
std::string reply_excerpt(const std::string& own_text);

void apply_other_reply(db::UnitOfWork& uow, const std::string& tenant_id, const ReplyMessage& reply,
                       const AnsweredMail& mail, const std::string& own_text);

}  // namespace kovanta::replies

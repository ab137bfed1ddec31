#pragma once
// Which e-mail of the tenant a reply answers: the one whose stored Message-ID the reply names in
// In-Reply-To or References; else the newest one sent to the reply's sender in the last 90 days
// (a person who answers later than that is answering something else, and older mail may have
// been sent before Message-IDs were stored). Reads through the caller's transaction.
#include <optional>
#include <string>

#include "app/db/unit_of_work.hpp"
#include "app/jobs/schedule_timing.hpp"
#include "app/services/replies/reply_message.hpp"

namespace kovanta::replies {

inline constexpr int kAddressLookBackDays = 90;

struct AnsweredMail {
    std::string id;
    std::string company_id;
    std::string to;  // lower case
    std::string body;
};

std::optional<AnsweredMail> answered_mail(db::UnitOfWork& uow, const std::string& tenant_id,
                                          const ReplyMessage& reply, LocalMoment now);

// True when the tenant sent a mail with this Message-ID: the copy of its own mail, not a reply.
bool is_own_mail(db::UnitOfWork& uow, const std::string& tenant_id, const std::string& message_id);

}  // namespace kovanta::replies

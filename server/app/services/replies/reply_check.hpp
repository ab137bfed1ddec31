#pragma once
// The reply side of the inbox pass: a message that is not a delivery report is read as a possible
// reply to mail the tenant sent, and what it asks for is applied. Only header fields are fetched
// until the message is known to answer such a mail; everything is fetched with BODY.PEEK, so the
// mailbox does not change. Where the pass got to is kept by the bounce check state (its last UID),
// which is why a message is read once; a reply read again all the same (a pass that ended before
// it stored its place, two passes at once) is recognised by its own Message-ID and left alone.
//
// Commits what it applied; no transaction is open while the mailbox is read. A failed fetch is
// thrown (MailError) with nothing of the message applied; the pass decides whether the message is
// passed over or the pass ends there, to read it again next time.
#include <string>

#include "app/db/unit_of_work.hpp"
#include "app/jobs/schedule_timing.hpp"
#include "app/services/mail/imap_session.hpp"

namespace kovanta::replies {

enum class ReplyOutcome { kNotAReply, kStopRequest, kReply };

// `head`: the message's header fields kReplyHeaderFields, as the pass already fetched them.
ReplyOutcome check_reply(mail::ImapConnection& imap, long long uid, const std::string& head,
                         db::UnitOfWork& uow, const std::string& tenant_id, LocalMoment now);

}  // namespace kovanta::replies

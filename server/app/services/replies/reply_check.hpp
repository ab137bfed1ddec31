#pragma once
// The reply side of the inbox pass: a message that is not a delivery report is read as a possible
// reply to mail the tenant sent, and what it asks for is applied. Only header fields are fetched
// until the message is known to answer such a mail; everything is fetched with BODY.PEEK, so the
// mailbox does not change. Where the pass got to is kept by the bounce check state (its last UID),
// which is why a message is read once; a reply read again all the same (a pass that ended before
// it stored its place, two passes at once) is recognised by its own Message-ID and left alone.
//
// A reply the word reading leaves unsure is put to the tenant's language model when `secrets` is
// given and a Gemini key is stored; one that stays unsure is held for the user (「要確認の返信」).
//
// Commits what it applied; no transaction is open while the mailbox or the model is asked. A
// failed fetch is thrown (MailError) with nothing of the message applied; the pass decides whether
// the message is passed over or the pass ends there, to read it again next time.
#include <string>
#include <string_view>

#include "app/crypto/secrets.hpp"
#include "app/db/unit_of_work.hpp"
#include "app/jobs/schedule_timing.hpp"
#include "app/services/mail/imap_session.hpp"
#include "app/services/replies/stop_request.hpp"
#include "leadgen/config/app_config.hpp"
#include "leadgen/usage/usage_tracker.hpp"

namespace kovanta::replies {

enum class ReplyOutcome { kNotAReply, kStopRequest, kHeld, kReply };

// `head`: the message's header fields kReplyHeaderFields, as the pass already fetched them.
ReplyOutcome check_reply(mail::ImapConnection& imap, long long uid, const std::string& head,
                         db::UnitOfWork& uow, const std::string& tenant_id, LocalMoment now,
                         const SecretBox* secrets = nullptr);

// What a reply's own words decide, the model asked about an unsure reading when `model` is set;
// the model's tokens are booked on `tracker`. For check_reply and for measuring the reading.
struct ReplyDecision {
    StopReading reading;
    std::string model_reason;  // the model's line when it was asked
};
ReplyDecision decide_reply(std::string_view own_text, const leadgen::AppConfig* model,
                           leadgen::UsageTracker& tracker);

}  // namespace kovanta::replies

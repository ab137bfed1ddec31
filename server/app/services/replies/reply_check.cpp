/*
 * Takes one inbox message from its header fields to an applied outcome. Cheap checks on the
 * headers come first, then the full fetch, then the word reading and, if that is unsure, the
 * model; the result picks one of the three apply functions. The unit of work is committed before
 * each slow call to the mailbox or the model, so what was read earlier may be outdated afterwards
 * and the handled mark is checked again before anything is applied.
 */
#include "app/services/replies/reply_check.hpp"

#include "app/db/records/account.hpp"
#include "app/services/replies/answered_mail.hpp"
#include "app/services/replies/apply_reply.hpp"
#include "app/services/replies/handled_replies.hpp"
#include "app/services/replies/reply_model.hpp"
#include "app/services/replies/reply_text.hpp"
#include "app/services/replies/stop_request.hpp"
#include "app/services/send_queue/footer.hpp"

namespace kovanta::replies {

namespace {

// The lines of the sent mail that a reply may paste back without quote marks.
std::vector<std::string> sent_lines(db::UnitOfWork& uow, const std::string& tenant_id,
                                    const AnsweredMail& mail) {
    // The footer is added separately from the stored body so that a pasted-back footer is also
    // recognised as ours and not read as the sender's words.
    std::vector<std::string> lines{mail.body};
    if (const auto tenant = db::find_tenant(uow.db(), tenant_id)) lines.push_back(footer(*tenant));
    return lines;
}

}  // namespace

ReplyOutcome check_reply(mail::ImapConnection& imap, long long uid, const std::string& head,
                         db::UnitOfWork& uow, const std::string& tenant_id, LocalMoment now,
                         const SecretBox* secrets) {
    const auto headers = read_reply(head);
    if (headers.automatic || headers.from.empty()) return ReplyOutcome::kNotAReply;
    // A message the tenant sent itself can also turn up in the inbox; it is not looked up as an
    // answer.
    const bool own = is_own_mail(uow, tenant_id, headers.message_id);
    const auto mail = own ? std::nullopt : answered_mail(uow, tenant_id, headers, now);
    // Ends the read before the fetch below, which waits on the network.
    uow.commit();
    if (!mail) return ReplyOutcome::kNotAReply;

    const auto whole = imap.uid_fetch(uid, "(BODY.PEEK[])");
    if (!whole) return ReplyOutcome::kNotAReply;
    const auto reply = read_reply(*whole);
    // Without a Message-ID of its own a reply is kept from a second reading only by the pass's
    // place.
    if (!reply.message_id.empty() && already_handled(uow.db(), tenant_id, reply.message_id)) {
        uow.commit();
        return ReplyOutcome::kNotAReply;
    }
    const auto words = own_text(reply.text, sent_lines(uow, tenant_id, *mail));
    std::optional<leadgen::AppConfig> model;
    // The settings and key are loaded only when the words alone leave the reply unsure; otherwise
    // model stays empty and no request is made.
    if (secrets && read_stop_request(words) == StopReading::kUnsure) {
        model = reply_model_config(uow, *secrets, tenant_id);
    }
    uow.commit();
    leadgen::UsageTracker tracker(model ? model->pricing : leadgen::PricingConfig{});
    const auto decision = decide_reply(words, model ? &*model : nullptr, tracker);
    // Booked before the second handled check, so tokens already spent are recorded by the commit
    // there even if another pass applied the reply first.
    book_model_usage(uow, tenant_id, mail->company_id, tracker);
    if (!reply.message_id.empty() && already_handled(uow.db(), tenant_id, reply.message_id)) {
        uow.commit();  // another pass applied it while the model was asked
        return ReplyOutcome::kNotAReply;
    }
    ReplyOutcome outcome = ReplyOutcome::kReply;
    if (decision.reading == StopReading::kStop) {
        apply_stop_reply(uow, tenant_id, reply, *mail);
        outcome = ReplyOutcome::kStopRequest;
    } else if (decision.reading == StopReading::kUnsure) {
        apply_held_reply(uow, tenant_id, reply, *mail, words, decision.model_reason);
        outcome = ReplyOutcome::kHeld;
    } else {
        apply_other_reply(uow, tenant_id, reply, *mail, words);
    }
    // Shares the commit with the effects above: a failure before it leaves neither, and the reply
    // can be read again.
    if (!reply.message_id.empty()) record_handled(uow.db(), tenant_id, reply.message_id);
    uow.commit();
    return outcome;
}

ReplyDecision decide_reply(std::string_view own_text, const leadgen::AppConfig* model,
                           leadgen::UsageTracker& tracker) {
    const auto reading = read_stop_request(own_text);
    // A clear word reading is final and costs no tokens; only an unsure one reaches the model.
    if (reading != StopReading::kUnsure || !model) return {reading, ""};
    const auto answer = ask_model(*model, own_text, tracker);
    // A failed or malformed answer keeps the reading unsure, so check_reply holds the reply for
    // the user instead of guessing.
    if (!answer) return {reading, ""};
    return {answer->reading, answer->reason};
}

}  // namespace kovanta::replies

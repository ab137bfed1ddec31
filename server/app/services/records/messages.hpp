#pragma once
// Reviewing outreach texts: editing drafts, approving e-mails for sending, withdrawing an
// approval, and recording a form text as sent by hand. Nothing commits here.
#include <string>

#include "app/access/ctx.hpp"

namespace kovanta {

// 409 unless the message is a draft.
void edit_message(Ctx& ctx, const std::string& message_id, const std::string& subject,
                  const std::string& body);
// 409 unless a draft e-mail whose company may be contacted. An empty `scheduled_at` means now.
void approve_message(Ctx& ctx, const std::string& message_id, const std::string& scheduled_at);
// A failed e-mail approved again: 409 unless its failure may be retried (`may_resend`), its
// company may be contacted and its address is not on the suppression list. An empty
// `scheduled_at` means now.
void resend_message(Ctx& ctx, const std::string& message_id, const std::string& scheduled_at);
// 409 unless the message waits to be sent.
void cancel_message(Ctx& ctx, const std::string& message_id);
// 409 unless a draft form text whose company may be contacted.
void record_form_sent(Ctx& ctx, const std::string& message_id);

}  // namespace kovanta

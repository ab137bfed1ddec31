#pragma once
// One look into the mailbox that receives a tenant's bounces: the messages that arrived since the
// last look (the first time: the last 14 days; at most 200 per check), read without being marked
// seen, reports among them parsed and applied, every other message read as a possible reply
// (replies/reply_check.hpp). The check state (options.bounce) says where the
// next look starts and how the last one went; a failure is recorded there, never thrown.
//
// The place moves only past messages read to their end. A message the server refuses, or one
// that cannot be read, is passed over and logged; a lost connection, a time-out or the server
// stopping ends the check with its error, and the next check goes on from the last message read.
//
// Commits after each applied report and at the end; no transaction is open while the mailbox
// is read. Any thread; the worker and a request may run checks at the same time (plain
// read-change-write of the state, as before).
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/crypto/secrets.hpp"
#include "app/db/unit_of_work.hpp"
#include "app/jobs/schedule_timing.hpp"
#include "app/services/mail/imap_session.hpp"

namespace kovanta::bounces {

inline constexpr int kMaxMessagesPerCheck = 200;
inline constexpr int kFirstLookBackDays = 14;

// Returns the new check state. `open` defaults to IMAP over TLS with a 30-second time-out.
nlohmann::json check_tenant(db::UnitOfWork& uow, const SecretBox& secrets,
                            const std::string& tenant_id, const mail::ImapFactory& open = {},
                            std::optional<LocalMoment> now = std::nullopt);

// "SINCE 02-Dec-2026": `now` minus the look-back, in the IMAP date form.
std::string since_criterion(LocalMoment now);

// From, Subject and Content-Type of a fetched header block, encoded words decoded, then tested.
bool header_block_is_candidate(const std::string& header_bytes);

}  // namespace kovanta::bounces

#pragma once
// The worker's bounce step: every tenant that sends through its own SMTP account and has sent
// mail is checked once per 15 minutes (the first time in the first cycle after a start). In
// dry-run mode no mailbox is read, since nothing really left. Worker thread only: the last-check
// map is unguarded.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/crypto/secrets.hpp"
#include "app/db/unit_of_work.hpp"
#include "app/jobs/schedule_timing.hpp"
#include "app/services/mail/imap_session.hpp"

namespace kovanta::bounces {

inline constexpr std::chrono::minutes kCheckSpacing{15};

class BounceSchedule {
  public:
    BounceSchedule(bool dry_run, const SecretBox& secrets, mail::ImapFactory open = {});

    void process_bounce_checks(db::UnitOfWork& uow, std::optional<LocalMoment> now = std::nullopt);

  private:
    bool dry_run_;
    const SecretBox& secrets_;
    mail::ImapFactory open_;
    std::map<std::string, LocalMoment> last_check_;  // tenant id → last scheduled check
};

// The worker's step; `secrets` must outlive it. `open` reaches the mailboxes (with the server's
// IMAP limits).
std::function<void(db::UnitOfWork&)> make_bounce_step(bool dry_run, const SecretBox& secrets,
                                                      mail::ImapFactory open);

}  // namespace kovanta::bounces

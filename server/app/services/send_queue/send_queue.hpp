#pragma once
// The send pass: at most one e-mail per tenant per call, inside the tenant's sending window and
// limits, with a random pause after every send, the footer appended, and a last look at the
// do-not-contact list right before the mail leaves.
//
// At most once: the attempt is recorded and committed before the mail is handed over; a pass
// that finds an attempt still recorded knows the process ended during that send, and ends the
// message as 失敗 without sending it again.
//
// Worker thread only: the next-send map is unguarded. No transaction is open while a mail is
// handed over.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/db/unit_of_work.hpp"
#include "app/jobs/schedule_timing.hpp"
#include "app/services/send_queue/send_message.hpp"

namespace kovanta {

inline constexpr const char* kSendStoppedError = "配信停止・営業お断りのため送信を中止しました";
inline constexpr const char* kInterruptedSendError =
    "送信中に処理が中断されたため、相手に届いたか確認できません。二重送信を避けるため再送はしません"
    "。"
    "送信済みフォルダを確認してください";

struct SendQueueOptions {
    bool dry_run = true;
    MailSender sender;
    // A whole number of seconds from lo to hi, both included.
    std::function<long long(long long lo, long long hi)> draw_seconds;
};

class SendQueue {
  public:
    explicit SendQueue(SendQueueOptions options);

    // Sends at most one e-mail of the tenant; true when one was attempted (sent or failed).
    bool process_tenant(db::UnitOfWork& uow, const std::string& tenant_id,
                        std::optional<LocalMoment> now = std::nullopt);
    // Ends interrupted sends, then process_tenant for every tenant with an approved message.
    void process_send_queue(db::UnitOfWork& uow, std::optional<LocalMoment> now = std::nullopt);

    std::optional<LocalMoment> next_send(const std::string& tenant_id) const;

  private:
    void finish_interrupted_sends(db::UnitOfWork& uow);

    SendQueueOptions options_;
    std::map<std::string, LocalMoment> next_send_;  // tenant id → earliest next send
};

// Uniform over [lo, hi] from a generator seeded once.
long long draw_uniform_seconds(long long lo, long long hi);

}  // namespace kovanta

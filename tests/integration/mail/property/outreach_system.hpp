#pragma once
// The system under test of the outreach property run, assembled from its real parts: a SQLite
// file with the full schema, one tenant whose SMTP account points at the harness SMTP server
// (no dry run), and the worker's SendQueue with the real sender. Operations go through the same
// service functions the API routes call. One thread; fork() only inside kill_during_send.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/access/ctx.hpp"
#include "app/crypto/secrets.hpp"
#include "app/db/connection_pool.hpp"
#include "app/jobs/schedule_timing.hpp"
#include "app/services/send_queue/send_queue.hpp"
#include "support/mail_servers.hpp"
#include "testing/temp_folder.hpp"

namespace itest::property {

struct StoredMessage {
    std::string status;
    std::string error;
    std::string sent_at;
};

// An ApiError a request ended with; status 0 when it was not refused.
struct Refusal {
    int status = 0;
    std::string detail;
};

class OutreachSystem {
  public:
    // `draw_seconds` picks every pause of the queue, so a seeded run repeats itself.
    explicit OutreachSystem(std::function<long long(long long, long long)> draw_seconds);
    ~OutreachSystem();

    // Runs `handler` as one request (commit on return, rollback on ApiError).
    Refusal request(const std::function<void(kovanta::Ctx&)>& handler);
    // The worker's unit of work for writes that are not requests (bounces, site readings).
    void write(const std::function<void(kovanta::db::UnitOfWork&)>& step);

    // One worker cycle of the send pass at `now`.
    void cycle(kovanta::LocalMoment now);
    // A new process: the queue's next-send memory is gone and the database is opened afresh.
    void restart();
    // A worker process forked to run one cycle at `now` against an SMTP server that never answers
    // DATA, killed with SIGKILL once the mail is on the wire. Returns the message whose send was
    // cut off, or nothing when the cycle sent nothing (it then ran to its end).
    std::optional<std::string> kill_during_send(kovanta::LocalMoment now);

    std::map<std::string, StoredMessage> messages();
    // True while the tenant's circuit breaker holds sending.
    bool paused();
    const std::string& tenant_id() const { return tenant_id_; }
    const MailFolder& folder() const { return folder_; }
    std::filesystem::path smtp_log() const;

  private:
    void store_smtp_port(int port);
    kovanta::SendQueue new_queue() const;

    MailFolder folder_;
    SmtpServer smtp_;
    SmtpServer holding_smtp_;
    kovanta::testing::TempFolder data_;
    kovanta::SecretBox secrets_;
    std::function<long long(long long, long long)> draw_seconds_;
    std::unique_ptr<kovanta::db::ConnectionPool> pool_;
    std::unique_ptr<kovanta::SendQueue> queue_;
    std::string tenant_id_;
};

}  // namespace itest::property

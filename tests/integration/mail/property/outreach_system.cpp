/*
 * Runs the real send queue on a SQLite file in a temporary folder, with two local SMTP servers to
 * send to: one takes mail, the other holds DATA open. The stored SMTP account decides which server
 * the next pass reaches, so a kill test points it at the holding server and back again afterwards.
 * Requests, worker writes, send passes and reads each open their own unit of work on the shared
 * pool. The queue and the pool are replaced together on a restart, while the file, the servers and
 * the pause source live as long as the system.
 */
#include "property/outreach_system.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SQLiteCpp/Statement.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "app/access/account.hpp"
#include "app/db/schema.hpp"
#include "app/errors/api_error.hpp"
#include "app/services/credentials/credential_save.hpp"
#include "app/services/send_queue/circuit_breaker.hpp"
#include "app/services/send_queue/send_message.hpp"

namespace itest::property {

namespace {

using namespace std::chrono_literals;

// The search resumes one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
int count_of(const std::string& text, const std::string& needle) {
    int n = 0;
    for (auto pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1)) {
        ++n;
    }
    return n;
}

}  // namespace

// The order matters: the schema must exist before the account row, and the tenant id must be known
// before the SMTP account is saved under it. The queue comes last because nothing sends until
// cycle() is called.
OutreachSystem::OutreachSystem(std::function<long long(long long, long long)> draw_seconds)
    : smtp_(folder_, SmtpMode::kStartTls),
      holding_smtp_(folder_, SmtpMode::kStartTls, DataBehaviour::kHold),
      secrets_("outreach-property-secret", ""),
      draw_seconds_(std::move(draw_seconds)) {
    // These variables are set for the whole process, so a forked worker inherits them. An entry
    // without a value removes the variable instead of leaving a stale one.
    for (const auto& [name, value] : mail_trust_env(folder_)) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    pool_ = std::make_unique<kovanta::db::ConnectionPool>(data_.path() / "kovanta.db");
    {
        auto connection = pool_->acquire();
        kovanta::db::create_schema(*connection);
        kovanta::db::ensure_columns(*connection);
    }
    kovanta::db::UnitOfWork uow(*pool_, kovanta::db::UnitOfWork::Mode::kWrite);
    tenant_id_ = kovanta::ensure_account(uow).first.id;
    // SQLite allows one writer at a time, so this must commit before store_smtp_port() opens a
    // second write unit of work while this one is still in scope.
    uow.commit();
    store_smtp_port(smtp_.port());
    queue_ = std::make_unique<kovanta::SendQueue>(new_queue());
}

OutreachSystem::~OutreachSystem() = default;

std::filesystem::path OutreachSystem::smtp_log() const {
    return folder_.root() / ("smtp-" + std::to_string(smtp_.port()) + ".log");
}

// Every queue gets a copy of the same draw function, so a restarted queue goes on drawing from the
// caller's stream. The sender captures this, so no queue may outlive the system.
kovanta::SendQueue OutreachSystem::new_queue() const {
    kovanta::SendQueueOptions options;
    options.dry_run = false;
    options.draw_seconds = draw_seconds_;
    options.sender = [this](kovanta::db::UnitOfWork& uow, const kovanta::db::Tenant& tenant,
                            const std::string& to, const std::string& subject,
                            const std::string& body, const std::string& message_id) {
        // A short stall limit: the held DATA of a kill test must not keep a survivor waiting.
        kovanta::send_message(uow, secrets_, tenant, to, subject, body, 10s, message_id);
    };
    return kovanta::SendQueue(std::move(options));
}

// Saves the whole account again with only the port differing. The write is committed on return,
// which lets a forked worker with its own connections see it.
void OutreachSystem::store_smtp_port(int port) {
    const nlohmann::json account = {{"host", "127.0.0.1"},
                                    {"port", port},
                                    {"user", kMailUser},
                                    {"password", kMailPassword},
                                    {"from", "sales@test-shoji.jp"},
                                    {"replyTo", "reply@test-shoji.jp"},
                                    {"envelopeFrom", "bounce@test-shoji.jp"}};
    write([&](kovanta::db::UnitOfWork& uow) {
        kovanta::save_credential(uow, secrets_, tenant_id_, "smtp", account.dump());
    });
}

// A refusal returns before the commit, so whatever the handler wrote is dropped with the unit of
// work. Any other exception passes to the caller, also uncommitted.
Refusal OutreachSystem::request(const std::function<void(kovanta::Ctx&)>& handler) {
    kovanta::db::UnitOfWork uow(*pool_, kovanta::db::UnitOfWork::Mode::kWrite);
    auto [tenant, user] = kovanta::ensure_account(uow);
    kovanta::Ctx ctx{uow, std::move(user), std::move(tenant)};
    try {
        handler(ctx);
    } catch (const kovanta::ApiError& e) {
        return {e.status(), e.detail()};
    }
    uow.commit();
    return {};
}

void OutreachSystem::write(const std::function<void(kovanta::db::UnitOfWork&)>& step) {
    kovanta::db::UnitOfWork uow(*pool_, kovanta::db::UnitOfWork::Mode::kWrite);
    step(uow);
    uow.commit();
}

void OutreachSystem::cycle(kovanta::LocalMoment now) {
    kovanta::db::UnitOfWork uow(*pool_, kovanta::db::UnitOfWork::Mode::kWrite);
    queue_->process_send_queue(uow, now);
}

// The queue goes before the pool it worked on. The new pool is built before the old one is
// released, so for a moment both have the same file open.
void OutreachSystem::restart() {
    queue_.reset();
    pool_ = std::make_unique<kovanta::db::ConnectionPool>(data_.path() / "kovanta.db");
    queue_ = std::make_unique<kovanta::SendQueue>(new_queue());
}

// Forks a worker, watches the holding server's log and kills the worker once a new DATA-HELD line
// shows that its mail is waiting there. The parent then restores the account and restarts, as a
// supervisor would after a crash.
std::optional<std::string> OutreachSystem::kill_during_send(kovanta::LocalMoment now) {
    store_smtp_port(holding_smtp_.port());
    // The log keeps the lines of earlier kills, so only a rise counts: with 3 held before, the
    // loop waits for a fourth.
    const int held_before = count_of(holding_smtp_.log(), "DATA-HELD");
    // The child opens the database itself: connections opened before fork() are not shared.
    const auto file = data_.path() / "kovanta.db";
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        int code = 0;
        try {
            kovanta::db::ConnectionPool pool(file);
            kovanta::db::UnitOfWork uow(pool, kovanta::db::UnitOfWork::Mode::kWrite);
            // The child draws pauses from its own copy of the generator, so the parent's pause
            // stream does not move, whatever the child does.
            auto queue = new_queue();
            queue.process_send_queue(uow, now);
        } catch (...) {
            // An exception must not unwind into the parent's code inside the child, so it becomes
            // exit code 1, which the parent turns into an error of its own.
            code = 1;
        }
        ::_exit(code);
    }
    bool killed = false;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (true) {
        // WNOHANG keeps the loop polling. A child that ended by itself is reaped here and leaves
        // killed false, which is how a pass with nothing to send is told from one cut off.
        if (::waitpid(child, &status, WNOHANG) == child) break;
        if (count_of(holding_smtp_.log(), "DATA-HELD") > held_before) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            killed = true;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            throw std::runtime_error("the forked send pass neither sent nor ended");
        }
        std::this_thread::sleep_for(2ms);
    }
    // Without a kill, only a normal exit with code 0 means that the pass ran to its end; a crash
    // or a caught exception is reported here.
    if (!killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        throw std::runtime_error("the forked send pass failed");
    }
    // The child has been reaped by now, so its database locks are gone and this write can go
    // through.
    store_smtp_port(smtp_.port());
    restart();
    if (!killed) return std::nullopt;
    kovanta::db::UnitOfWork uow(*pool_, kovanta::db::UnitOfWork::Mode::kRead);
    // The attempt row survived the kill, so it was committed before the mail reached DATA. Its id
    // is returned as the id of the message that was cut off.
    SQLite::Statement q(uow.db(), "SELECT id FROM send_attempts");
    if (!q.executeStep()) throw std::runtime_error("killed during a send, but no attempt is open");
    return q.getColumn(0).getString();
}

bool OutreachSystem::paused() {
    kovanta::db::UnitOfWork uow(*pool_, kovanta::db::UnitOfWork::Mode::kRead);
    return kovanta::breaker::pause_of(uow.db(), tenant_id_).has_value();
}

std::map<std::string, StoredMessage> OutreachSystem::messages() {
    kovanta::db::UnitOfWork uow(*pool_, kovanta::db::UnitOfWork::Mode::kRead);
    SQLite::Statement q(uow.db(), "SELECT id, status, error, sent_at FROM messages");
    std::map<std::string, StoredMessage> rows;
    while (q.executeStep()) {
        rows[q.getColumn(0).getString()] = {q.getColumn(1).getString(), q.getColumn(2).getString(),
                                            q.getColumn(3).getString()};
    }
    return rows;
}

}  // namespace itest::property

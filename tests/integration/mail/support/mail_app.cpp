/*
 * Runs a server process on a temporary data folder and gives tests the steps for sending a mail
 * through it. Settings and the SMTP account go in over the HTTP API, while messages are written
 * straight into the server's database and their status is polled there. The constructor starts the
 * server before it stores settings and seeds the recipient company, whose id every later message
 * uses. A restart replaces the process and the database handle but keeps the data folder, so the
 * stored state survives.
 */
#include "support/mail_app.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace itest {

namespace {

// Throws instead of recording a test failure, so a setup step that fails ends the test at once. An
// empty result means no HTTP answer came at all.
void expect_ok(const httplib::Result& result, const char* what) {
    if (!result || result->status != 200) {
        throw std::runtime_error(std::string(what) + " failed: " +
                                 (result ? std::to_string(result->status) + " " + result->body
                                         : std::string("no answer")));
    }
}

}  // namespace

MailApp::MailApp(const MailFolder& folder, MailAppOptions options)
    : folder_(folder), options_(std::move(options)) {
    restart();
    auto client = server_->client();
    expect_ok(client->Put("/api/settings/company",
                          nlohmann::json{{"name", "株式会社テスト商事"},
                                         {"address", "兵庫県神戸市中央区1-2-3"},
                                         {"phone", "078-123-4567"},
                                         {"email", "info@test-shoji.jp"}}
                              .dump(),
                          "application/json"),
              "company");
    expect_ok(client->Put("/api/settings/rules",
                          nlohmann::json{{"weekdaysOnly", false},
                                         {"startHour", 0},
                                         {"endHour", 24},
                                         {"perHour", 200},
                                         {"perDay", 2000},
                                         {"minIntervalSec", 0},
                                         {"maxIntervalSec", 0}}
                              .dump(),
                          "application/json"),
              "rules");
    company_id_ = seed_->company("宛先株式会社");
}

// Both old objects are destroyed before new ones are made. Assigning straight to server_ would
// start the second process while the first still ran on the same data folder.
void MailApp::restart() {
    seed_.reset();
    server_.reset();
    ServerOptions server;
    server.data_dir = data_.path();
    server.env = mail_trust_env(folder_);
    server.env["WORKER_ENABLED"] = options_.worker ? "true" : "false";
    server.env["WORKER_INTERVAL"] = "0.2";
    server.env["MAIL_DRY_RUN"] = options_.dry_run ? "true" : "false";
    // Applied last, so a test's own variables override the defaults above.
    for (const auto& [name, value] : options_.env) server.env[name] = value;
    server_ = std::make_unique<ServerProcess>(server);
    seed_ = std::make_unique<Seed>(data_.path() / "kovanta.db");
}

nlohmann::json MailApp::store_account(const nlohmann::json& account) {
    auto result = server_->client()->Put(
        "/api/credentials/smtp", nlohmann::json{{"smtp", account}}.dump(), "application/json");
    expect_ok(result, "credential");
    return nlohmann::json::parse(result->body);
}

std::string MailApp::approved_mail(const std::string& to, const std::string& subject,
                                   const std::string& body) {
    // The message is created as a draft, then gets its text and the approved status in a single
    // UPDATE. The worker is already running, so approving it before the text is in place could
    // send an incomplete mail.
    const auto id = seed_->message(company_id_, "email", "下書き", to);
    SQLite::Statement q(
        seed_->db(), "UPDATE messages SET subject = ?, body = ?, status = '送信予約' WHERE id = ?");
    q.bind(1, subject);
    q.bind(2, body);
    q.bind(3, id);
    q.exec();
    return id;
}

// Reads the status at least once, even with a zero timeout. When time runs out it returns the last
// status read, still equal to `from`, so the caller's comparison fails and shows it.
std::string MailApp::wait_status(const std::string& id, std::chrono::milliseconds timeout,
                                 const std::string& from) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string status;
    do {
        status = seed_->text("SELECT status FROM messages WHERE id = ?", id);
        if (status != from) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return status;
}

nlohmann::json smtp_account(int port, int imap_port) {
    nlohmann::json account = {{"host", "127.0.0.1"},
                              {"port", port},
                              {"user", kMailUser},
                              {"password", kMailPassword},
                              {"from", "sales@test-shoji.jp"},
                              {"replyTo", "reply@test-shoji.jp"},
                              {"envelopeFrom", "bounce@test-shoji.jp"}};
    // With imap_port 0 the account carries no IMAP keys at all.
    if (imap_port) {
        account["imapHost"] = "127.0.0.1";
        account["imapPort"] = imap_port;
    }
    return account;
}

}  // namespace itest

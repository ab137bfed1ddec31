#pragma once
// Test support: kovanta-server set up to send mail through the test servers — the worker on with
// a short interval, real sending, the test CA trusted, the company information, a sending window
// open around the clock, and the SMTP account stored through the API.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "support/mail_servers.hpp"
#include "support/seed.hpp"
#include "support/server_process.hpp"
#include "testing/temp_folder.hpp"

namespace itest {

// The footer every mail of MailApp carries: the company information it stores.
inline constexpr const char* kMailFooter =
    "\n――――――――――――――――――――\n送信者: 株式会社テスト商事\n住所: 兵庫県神戸市中央区1-2-3\n"
    "連絡先: 078-123-4567 info@test-shoji.jp\n"
    "今後このようなご案内が不要な場合は、お手数ですが本メールに「配信停止」とご返信ください。";

struct MailAppOptions {
    bool worker = true;
    bool dry_run = false;
    std::map<std::string, std::optional<std::string>> env;
};

class MailApp {
  public:
    MailApp(const MailFolder& folder, MailAppOptions options = {});

    ServerProcess& server() { return *server_; }
    Seed& seed() { return *seed_; }
    const std::filesystem::path& data_dir() const { return data_.path(); }
    // Restarts the server on the same data folder (after a kill).
    void restart();

    // PUT /api/credentials/smtp with this account object; returns the answer's body.
    nlohmann::json store_account(const nlohmann::json& account);
    // An approved e-mail to `to`, due now; returns its id.
    std::string approved_mail(const std::string& to, const std::string& subject,
                              const std::string& body);
    // Polls until the message leaves 送信予約 (up to `timeout`); returns its status.
    std::string wait_status(const std::string& id, std::chrono::milliseconds timeout,
                            const std::string& from = "送信予約");

  private:
    const MailFolder& folder_;
    MailAppOptions options_;
    kovanta::testing::TempFolder data_;
    std::unique_ptr<ServerProcess> server_;
    std::unique_ptr<Seed> seed_;
    std::string company_id_;
};

// The account object of the test SMTP server on `port` (host 127.0.0.1).
nlohmann::json smtp_account(int port, int imap_port = 0);

}  // namespace itest

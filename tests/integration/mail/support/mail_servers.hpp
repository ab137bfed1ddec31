#pragma once
// Test support: real mail servers on free loopback ports, all under one temporary folder with a
// test CA that the code under test trusts through SSL_CERT_FILE (ca_file()).
//   SmtpServer  aiosmtpd (scripts/setup installs python3-aiosmtpd): AUTH, STARTTLS / implicit TLS
//               / no TLS, delivering into the folder's maildir with the envelope sender as
//               Return-Path; every client command line is logged (AUTH arguments masked).
//   Dovecot     dovecot-imapd run unprivileged from a configuration in the folder, serving the
//               maildir over IMAP with TLS (port 993-style, TLS from the first byte).
// When the tests run as root both servers run as "nobody" (Dovecot refuses root), and the folder
// is handed to that user. One set per test; everything ends with its object.
#include <filesystem>
#include <memory>
#include <string>

#include "support/child_process.hpp"
#include "support/server_process.hpp"
#include "testing/temp_folder.hpp"

namespace itest {

inline constexpr const char* kMailUser = "sender@example.jp";
inline constexpr const char* kMailPassword = "app-pass-7Hq2";
// A second mailbox, for accounts whose bounces go elsewhere (imapUser).
inline constexpr const char* kBounceUser = "bounces@example.jp";
inline constexpr const char* kBouncePassword = "bounce-pass-3Kx9";

class MailFolder {
  public:
    MailFolder();
    const std::filesystem::path& root() const { return temp_.path(); }
    std::filesystem::path ca_file() const { return root() / "certs" / "ca.pem"; }
    std::filesystem::path cert_file() const { return root() / "certs" / "server.pem"; }
    std::filesystem::path key_file() const { return root() / "certs" / "server.key"; }
    // The maildir of kMailUser (INBOX); kBounceUser has bounce_maildir().
    std::filesystem::path maildir() const { return root() / "mail" / "sender"; }
    std::filesystem::path bounce_maildir() const { return root() / "mail" / "bounces"; }
    // Places a message in the maildir's new/ as a delivery agent would; returns its file.
    std::filesystem::path deliver(const std::string& bytes, bool to_bounce_box = false) const;
    // Files under new/ and cur/ of the maildir.
    int message_count(bool bounce_box = false) const;
    // Hands everything created so far to the servers' user (when running as root).
    void share() const;
    // The command prefix that runs a server as that user (empty when not root).
    std::vector<std::string> run_as() const;

  private:
    kovanta::testing::TempFolder temp_;
};

enum class SmtpMode { kStartTls, kImplicitTls, kPlain };
enum class DataBehaviour { kDeliver, kHold, kDrop };
// kNoAuth (implicit TLS only): a server that offers no AUTH and takes mail from anyone.
enum class AuthOffer { kAuth, kNoAuth };

class SmtpServer {
  public:
    // `port` 0 picks a free one; a fixed low port (465) needs root, kept as a bind capability.
    SmtpServer(const MailFolder& folder, SmtpMode mode,
               DataBehaviour data = DataBehaviour::kDeliver, int port = 0,
               AuthOffer auth = AuthOffer::kAuth);
    int port() const { return port_; }
    // Every line the server logged: "C: <command>", "AUTH-OK", "DELIVERED <file>", "DATA-HELD".
    std::string log() const;
    // True once `text` appears in the log (polled up to `timeout`).
    bool wait_for_log(const std::string& text, std::chrono::milliseconds timeout) const;

  private:
    int port_;
    std::filesystem::path log_file_;
    std::unique_ptr<ChildProcess> process_;
};

class Dovecot {
  public:
    explicit Dovecot(const MailFolder& folder);
    ~Dovecot();
    int port() const { return port_; }

  private:
    int port_;
    std::unique_ptr<ChildProcess> process_;
};

// An IMAP server over TLS that misbehaves (support/garbage_imap.py): junk for a greeting, junk
// for the first command, a login followed by an EXAMINE answer trickled a byte every two seconds,
// or a login followed by one message whose FETCH answer is a chain of 24 literals of 8 MiB.
enum class ImapGarbage { kGreeting, kReplies, kTrickle, kLiteralChain };

class GarbageImap {
  public:
    GarbageImap(const MailFolder& folder, ImapGarbage garbage);
    int port() const { return port_; }
    // How many connections it took.
    int connections() const;

  private:
    int port_;
    std::filesystem::path log_file_;
    std::unique_ptr<ChildProcess> process_;
};

// An IMAP server over TLS that serves the mailbox of `upstream` and cuts or slows FETCH commands
// (support/imap_proxy.py).
struct ImapProxyOptions {
    int cut_at_fetch = 0;  // the first connection ends when its n-th FETCH arrives (0: never)
    double fetch_delay_seconds = 0;  // every FETCH waits this long before it is passed on
};

class ImapProxy {
  public:
    ImapProxy(const MailFolder& folder, const Dovecot& upstream, ImapProxyOptions options);
    int port() const { return port_; }
    // FETCH commands received so far, over all connections (the cut one included).
    int fetches() const;

  private:
    int port_;
    std::filesystem::path log_file_;
    std::unique_ptr<ChildProcess> process_;
};

// The environment that makes kovanta-server trust the test CA.
std::map<std::string, std::optional<std::string>> mail_trust_env(const MailFolder& folder);

}  // namespace itest

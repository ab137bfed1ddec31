/*
 * Provides the mail servers the tests talk to: a Maildir folder with test certificates, Python
 * doubles for SMTP and IMAP, and a real Dovecot. Each server follows the same path: pick a port,
 * write its files into the shared folder, hand the folder to the servers' user, start the child
 * process and wait until it is ready. The folder links them, since the SMTP double and Dovecot are
 * given the same Maildir and the servers use the same certificate. Tests watch the doubles through
 * log files, which are read afresh on each call. The folder must outlive the servers that use it.
 */
#include "support/mail_servers.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fakes/test_ca.hpp>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "testing/files.hpp"
#include "testing/free_port.hpp"

namespace itest {

using kovanta::testing::free_port;
using kovanta::testing::read_file;

namespace {

// These numbers must name the same account as "nobody" and "nogroup" in run_as(): files are given
// to the numbers, processes are started under the names.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

const std::filesystem::path kScript =
    std::filesystem::path(KOVANTA_SOURCE_DIR) / "tests/integration/mail/support/smtp_server.py";

const std::filesystem::path kGarbageImapScript =
    std::filesystem::path(KOVANTA_SOURCE_DIR) / "tests/integration/mail/support/garbage_imap.py";

const std::filesystem::path kImapProxyScript =
    std::filesystem::path(KOVANTA_SOURCE_DIR) / "tests/integration/mail/support/imap_proxy.py";

bool as_root() { return ::geteuid() == 0; }

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Makes one connection attempt to the loopback address on a new socket; a refused connection means
// that nothing listens there yet.
bool accepts_connections(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// A Maildir needs all three folders: tmp for files being written, new for fresh deliveries, cur
// for messages a reader has already seen.
void make_maildir(const std::filesystem::path& dir) {
    for (const char* sub : {"tmp", "new", "cur"}) std::filesystem::create_directories(dir / sub);
}

const char* garbage_mode(ImapGarbage garbage) {
    switch (garbage) {
        case ImapGarbage::kGreeting:
            return "greeting";
        case ImapGarbage::kReplies:
            return "replies";
        case ImapGarbage::kTrickle:
            return "trickle";
        case ImapGarbage::kLiteralChain:
            return "literal-chain";
    }
    return "replies";
}

// The search resumes one character after each match, so overlapping matches would count too: "aaa"
// holds "aa" twice.
int occurrences(const std::string& text, const std::string& word) {
    int count = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
    return count;
}

// Starts one of the Python IMAP doubles as the servers' user, with an empty log; returns once it
// listens.
std::unique_ptr<ChildProcess> start_imap_double(const MailFolder& folder,
                                                const std::filesystem::path& script,
                                                const std::vector<std::string>& args,
                                                const std::filesystem::path& log_file) {
    // The log has to exist before share(), which then gives it to the servers' user. A file
    // created by root afterwards could not be written by the double.
    write_file(log_file, "");
    folder.share();
    ChildOptions options;
    options.args = folder.run_as();
    options.args.push_back("/usr/bin/python3");
    options.args.push_back(script.string());
    options.args.insert(options.args.end(), args.begin(), args.end());
    auto process = std::make_unique<ChildProcess>(options);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (process->output().find("READY") == std::string::npos) {
        // A child that has exited ends the wait at once instead of using up the 15 seconds, and
        // its output goes into the error text.
        if (!process->running() || std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("IMAP double did not start: " + process->output());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return process;
}

}  // namespace

MailFolder::MailFolder() {
    fakes::make_test_certificates(root() / "certs", {"localhost"});
    make_maildir(maildir());
    make_maildir(bounce_maildir());
    share();
}

// Gives ownership only to what exists at the time of the call, so it must run again after new
// files are written and before a server that needs them starts. Without root the servers run as
// the test's own user and nothing has to change.
void MailFolder::share() const {
    if (!as_root()) return;
    // The servers' user must be able to enter the root folder to reach anything below it.
    std::filesystem::permissions(root(), std::filesystem::perms(0755));
    ::chown(root().c_str(), kNobody, kNogroup);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root())) {
        ::chown(entry.path().c_str(), kNobody, kNogroup);
    }
}

// The result is a command prefix: the caller appends the program and its arguments. Without root
// it is empty, and the program itself becomes the first argument.
std::vector<std::string> MailFolder::run_as() const {
    if (!as_root()) return {};
    return {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
}

std::filesystem::path MailFolder::deliver(const std::string& bytes, bool to_bounce_box) const {
    // The random part keeps names apart when several messages are delivered within the same
    // second. The generator is static, so successive calls continue one sequence.
    static std::mt19937_64 random{std::random_device{}()};
    const auto dir = to_bounce_box ? bounce_maildir() : maildir();
    const auto name = std::to_string(::time(nullptr)) + "." + std::to_string(random()) + ".test";
    write_file(dir / "tmp" / name, bytes);
    // The file is complete before the rename puts it into new, so a mailbox reader never picks up
    // a half-written message. Both folders lie in the same Maildir, which keeps the rename a
    // single step.
    std::filesystem::rename(dir / "tmp" / name, dir / "new" / name);
    if (as_root()) ::chown((dir / "new" / name).c_str(), kNobody, kNogroup);
    return dir / "new" / name;
}

int MailFolder::message_count(bool bounce_box) const {
    const auto dir = bounce_box ? bounce_maildir() : maildir();
    int n = 0;
    // Counts both folders because a message moves from new to cur once an IMAP server has picked
    // it up. Files still in tmp are not yet delivered.
    for (const char* sub : {"new", "cur"}) {
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir / sub))
            ++n;
    }
    return n;
}

// Port 0 means any free port. The log name is built from port_, so that member must be initialised
// first; the port in the name also keeps the logs of two servers in one folder apart.
SmtpServer::SmtpServer(const MailFolder& folder, SmtpMode mode, DataBehaviour data, int port,
                       AuthOffer auth)
    : port_(port ? port : free_port()),
      log_file_(folder.root() / ("smtp-" + std::to_string(port_) + ".log")) {
    write_file(log_file_, "");
    folder.share();
    ChildOptions options;
    options.args = folder.run_as();
    // Ports below 1024 need a capability that is lost when setpriv leaves root. Adding it to the
    // inheritable and ambient sets carries it through to Python. These options must come before
    // the program name, because setpriv hands everything after that to the program.
    if (port_ < 1024 && !options.args.empty()) {
        options.args.push_back("--inh-caps=+net_bind_service");
        options.args.push_back("--ambient-caps=+net_bind_service");
    }
    const char* mode_name = mode == SmtpMode::kStartTls      ? "starttls"
                            : mode == SmtpMode::kImplicitTls ? "implicit"
                                                             : "plain";
    for (const std::string& arg :
         {std::string("/usr/bin/python3"), kScript.string(), std::string("--port"),
          std::to_string(port_), std::string("--mode"), std::string(mode_name),
          std::string("--cert"), folder.cert_file().string(), std::string("--key"),
          folder.key_file().string(), std::string("--user"), std::string(kMailUser),
          std::string("--password"), std::string(kMailPassword), std::string("--maildir"),
          folder.maildir().string(), std::string("--log"), log_file_.string()}) {
        options.args.push_back(arg);
    }
    // The default behaviours add no option: kDeliver with a login offered starts the script with
    // just the arguments above.
    if (data == DataBehaviour::kHold) options.args.push_back("--hold-data");
    if (data == DataBehaviour::kDrop) options.args.push_back("--drop-data");
    if (auth == AuthOffer::kNoAuth) options.args.push_back("--no-auth");
    process_ = std::make_unique<ChildProcess>(options);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Returning only after READY lets a test connect right after construction, with no retry of
    // its own.
    while (process_->output().find("READY") == std::string::npos) {
        if (!process_->running() || std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("SMTP server did not start: " + process_->output());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string SmtpServer::log() const { return read_file(log_file_); }

bool SmtpServer::wait_for_log(const std::string& text, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The log is searched before the clock is checked, so text that is already there is found even
    // with a zero timeout.
    while (log().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The script writes its own log, and connections() later counts the CONNECTED entries in it.
GarbageImap::GarbageImap(const MailFolder& folder, ImapGarbage garbage)
    : port_(free_port()), log_file_(folder.root() / ("imap-" + std::to_string(port_) + ".log")) {
    process_ = start_imap_double(folder, kGarbageImapScript,
                                 {"--port", std::to_string(port_), "--mode", garbage_mode(garbage),
                                  "--cert", folder.cert_file().string(), "--key",
                                  folder.key_file().string(), "--log", log_file_.string()},
                                 log_file_);
}

int GarbageImap::connections() const { return occurrences(read_file(log_file_), "CONNECTED"); }

// The proxy listens on its own port and is told the port of the running Dovecot. It gets the CA
// file besides the certificate and key it presents to its clients.
ImapProxy::ImapProxy(const MailFolder& folder, const Dovecot& upstream, ImapProxyOptions options)
    : port_(free_port()), log_file_(folder.root() / ("proxy-" + std::to_string(port_) + ".log")) {
    process_ = start_imap_double(
        folder, kImapProxyScript,
        {"--port", std::to_string(port_), "--upstream-port", std::to_string(upstream.port()),
         "--cert", folder.cert_file().string(), "--key", folder.key_file().string(), "--ca",
         folder.ca_file().string(), "--log", log_file_.string(), "--cut-at-fetch",
         std::to_string(options.cut_at_fetch), "--fetch-delay",
         std::to_string(options.fetch_delay_seconds)},
        log_file_);
}

int ImapProxy::fetches() const { return occurrences(read_file(log_file_), "FETCH "); }

// Builds a private Dovecot instance inside the folder: its run and state directories, a password
// file with two users, and a configuration. All of it is written before share(), so that the
// unprivileged server can read and write it.
Dovecot::Dovecot(const MailFolder& folder) : port_(free_port()) {
    const auto dir = folder.root() / "dovecot";
    std::filesystem::create_directories(dir / "run");
    std::filesystem::create_directories(dir / "state");
    std::filesystem::create_directories(folder.root() / "home");
    const bool root = as_root();
    const std::string user = root ? "nobody" : std::string(::getlogin() ? ::getlogin() : "nobody");
    // Mail is accessed under the same uid and gid the server process runs with, because an
    // unprivileged Dovecot cannot switch to another user.
    const std::string uid = std::to_string(root ? kNobody : ::geteuid());
    const std::string gid = std::to_string(root ? kNogroup : ::getegid());
    const auto home = (folder.root() / "home").string();
    // One passwd-file line: name, password with its scheme, uid, gid, an empty comment field,
    // home, an empty shell, then extra fields. For root it looks like
    // "name:{PLAIN}password:65534:65534::home::userdb_mail=maildir:path", and the last field sends
    // each user to a separate Maildir.
    const auto entry = [&](const char* name, const char* password,
                           const std::filesystem::path& mail) {
        return std::string(name) + ":{PLAIN}" + password + ":" + uid + ":" + gid + "::" + home +
               "::userdb_mail=maildir:" + mail.string() + "\n";
    };
    write_file(dir / "passwd", entry(kMailUser, kMailPassword, folder.maildir()) +
                                   entry(kBounceUser, kBouncePassword, folder.bounce_maildir()));
    const auto d = dir.string();
    // Several settings let Dovecot run without root: the empty chroot entries avoid a call only
    // root may make, and the internal and login users are the account it already runs as.
    // first_valid_uid = 0 accepts whatever uid the tests have. Port 0 switches off the plain IMAP
    // listener, which leaves only TLS on port_. With no failure delay, a rejected login is
    // answered at once.
    write_file(dir / "dovecot.conf",
               "base_dir = " + d +
                   "/run\n"
                   "state_dir = " +
                   d +
                   "/state\n"
                   "log_path = " +
                   d +
                   "/dovecot.log\n"
                   "protocols = imap\n"
                   "listen = 127.0.0.1\n"
                   "ssl = required\n"
                   "ssl_cert = <" +
                   folder.cert_file().string() +
                   "\n"
                   "ssl_key = <" +
                   folder.key_file().string() +
                   "\n"
                   "default_internal_user = " +
                   user +
                   "\n"
                   "default_internal_group = " +
                   (root ? "nogroup" : user) +
                   "\n"
                   "default_login_user = " +
                   user +
                   "\n"
                   "first_valid_uid = 0\n"
                   "disable_plaintext_auth = yes\n"
                   "auth_mechanisms = plain login\n"
                   "auth_failure_delay = 0\n"
                   "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u " +
                   d +
                   "/passwd\n}\n"
                   "userdb {\n  driver = passwd-file\n  args = username_format=%u " +
                   d +
                   "/passwd\n}\n"
                   "service imap-login {\n  inet_listener imap {\n    port = 0\n  }\n"
                   "  inet_listener imaps {\n    port = " +
                   std::to_string(port_) +
                   "\n    ssl = yes\n  }\n  chroot =\n}\n"
                   "service anvil {\n  chroot =\n}\n");
    folder.share();
    ChildOptions options;
    options.args = folder.run_as();
    // -F keeps the master in the foreground. Otherwise it would detach, and the child process
    // watched here would end while the server went on.
    for (const std::string& arg : {std::string("/usr/sbin/dovecot"), std::string("-F"),
                                   std::string("-c"), (dir / "dovecot.conf").string()}) {
        options.args.push_back(arg);
    }
    process_ = std::make_unique<ChildProcess>(options);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Readiness is probed by connecting, since Dovecot prints no READY line. Its messages go to
    // dovecot.log, so the error text includes that file as well as the output.
    while (!accepts_connections(port_)) {
        if (!process_->running() || std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("Dovecot did not start: " + process_->output() +
                                     read_file(dir / "dovecot.log"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The master ends its service processes on SIGTERM; SIGKILL would leave them behind.
Dovecot::~Dovecot() {
    process_->kill_now(SIGTERM);
    // SIGKILL is only the fallback for a master that has not ended within 5 seconds.
    if (!process_->wait_exit(std::chrono::seconds(5))) process_->kill_now(SIGKILL);
}

// SSL_CERT_FILE and SSL_CERT_DIR are the variables OpenSSL reads for its default CA locations.
// Pointing the first at the test CA lets a client accept the certificates made for this folder.
std::map<std::string, std::optional<std::string>> mail_trust_env(const MailFolder& folder) {
    return {{"SSL_CERT_FILE", folder.ca_file().string()}, {"SSL_CERT_DIR", std::nullopt}};
}

}  // namespace itest

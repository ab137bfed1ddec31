#pragma once
// A read-only IMAP conversation over TLS from the first byte: log in, EXAMINE the inbox, search
// by UID, fetch with BODY.PEEK so nothing is marked seen, log out when destroyed. Every failure
// throws MailError; a server that answers garbage gives empty results or a ProtocolError, never
// a crash. One object per thread.
//
// Bounded whatever the server does: each command (the login included) ends within
// `ImapLimits::per_command`, a wait for the next byte within `idle`, and one answer holds at most
// `answer_bytes` across all its literals. A longer answer is read to its end and dropped
// (MailError "TooLargeError", the conversation goes on); a time-out, a lost connection or the
// process stopping (MailError "AbortedError") ends the conversation, and later commands fail
// at once.
//
// libcurl makes the connection (TLS with the trust rule of every connection, greeting, login)
// and then hands it over (CONNECT_ONLY): its own custom commands drop the literals that FETCH
// answers with, so the commands are written and their answers read here. No second IMAP
// library: these five commands are all the system asks of a mailbox.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kovanta::mail {

inline constexpr std::chrono::seconds kImapTimeout{30};
inline constexpr std::chrono::seconds kImapCommandDeadline{60};
inline constexpr std::size_t kImapMaxAnswerBytes = std::size_t{64} << 20;

struct ImapLimits {
    std::chrono::seconds idle = kImapTimeout;  // without a byte moving
    std::chrono::seconds per_command = kImapCommandDeadline;
    std::size_t answer_bytes = kImapMaxAnswerBytes;
};

class ImapConnection {
  public:
    virtual ~ImapConnection() = default;
    virtual void login(const std::string& user, const std::string& password) = 0;
    // EXAMINE INBOX; returns its UIDVALIDITY (empty when the server gave none). A refused
    // selection throws MailError("MailboxError", "受信箱を開けません").
    virtual std::string examine_inbox() = 0;
    // UID SEARCH with `criteria`; the UIDs answered, in the server's order. Throws on failure.
    virtual std::vector<long long> uid_search(const std::string& criteria) = 0;
    // UID FETCH of one item ("BODY.PEEK[]"); the first literal that came back, or nothing.
    virtual std::optional<std::string> uid_fetch(long long uid, const std::string& item) = 0;
};

// Opens a connection to host and port; replaceable in tests.
using ImapFactory =
    std::function<std::unique_ptr<ImapConnection>(const std::string& host, int port)>;

std::unique_ptr<ImapConnection> open_imap(const std::string& host, int port,
                                          ImapLimits limits = {});
// A factory that opens connections with these limits.
ImapFactory imap_factory(ImapLimits limits);

// Answer parsing, exposed for tests. `answer` is the lines before the tagged line.
std::string uidvalidity_in(const std::string& answer);
std::vector<long long> search_uids_in(const std::string& answer);

}  // namespace kovanta::mail

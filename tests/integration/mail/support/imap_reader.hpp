#pragma once
// Test support: reads the Dovecot mailbox back over IMAP with TLS (libcurl), as a mail program
// would, to show what arrived; and parses a message with GMime to look at its decoded parts.
#include <map>
#include <string>
#include <vector>

namespace itest {

struct ImapLogin {
    int port;
    std::string user;
    std::string password;
    std::string ca_file;
};

// The untagged answer lines of one command run on INBOX (single-line answers only: libcurl
// passes no literals of custom commands).
std::string imap_command(const ImapLogin& login, const std::string& command);
// Every UID of INBOX, ascending.
std::vector<long long> imap_uids(const ImapLogin& login);
// The whole message with this UID, as stored (a plain FETCH: it is marked seen afterwards).
std::string imap_fetch(const ImapLogin& login, long long uid);

struct ParsedMail {
    std::vector<std::string> header_names;       // in order, as written
    std::map<std::string, std::string> headers;  // raw values, by lower-case name
    std::string from_name;                       // decoded display name of From
    std::string from_address;
    std::string subject;       // decoded
    std::string body;          // the text part, decoded to UTF-8
    std::string content_type;  // of the text part
};
ParsedMail parse_mail(const std::string& bytes);

}  // namespace itest

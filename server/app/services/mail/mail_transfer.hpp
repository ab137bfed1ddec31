#pragma once
// What SMTP and IMAP over libcurl share: one easy handle per connection with the trust rule of
// every TLS connection, TLS either from the first byte or by STARTTLS (which is then required,
// so a password never crosses in the clear), a time-out counted from the last byte moved, and
// the end of the transfer once the process is stopping. Failures become MailError with a kind
// the user can act on. One object per thread.
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>

namespace kovanta::mail {

struct MailEndpoint {
    std::string scheme;  // "smtp" or "imap"
    std::string host;
    int port = 0;
    bool implicit_tls = false;  // false: STARTTLS, required
    std::string user;
    std::string password;
    std::chrono::seconds timeout{30};
};

class MailTransfer {
  public:
    explicit MailTransfer(const MailEndpoint& endpoint);
    MailTransfer(const MailTransfer&) = delete;
    MailTransfer& operator=(const MailTransfer&) = delete;
    ~MailTransfer();

    CURL* handle() const { return curl_; }
    // The scheme, host and port ("smtps://host:465"), to which a path may be added.
    const std::string& base_url() const { return base_url_; }
    // Runs the transfer set up on handle(); throws MailError when it fails.
    void perform();

  private:
    CURL* curl_;
    std::string base_url_;
    char error_[CURL_ERROR_SIZE] = {};
    std::chrono::steady_clock::time_point last_progress_;
    curl_off_t moved_ = 0;
    std::chrono::seconds timeout_;
    bool stalled_ = false;
    bool aborted_ = false;

    static int on_progress(void* self, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up);
};

}  // namespace kovanta::mail

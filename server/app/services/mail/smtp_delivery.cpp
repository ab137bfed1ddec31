#include "app/services/mail/smtp_delivery.hpp"

#include <cstring>

#include "app/services/mail/mail_error.hpp"
#include "app/services/mail/mail_transfer.hpp"
#include "app/services/mail/plain_message.hpp"

namespace kovanta::mail {

namespace {

MailEndpoint smtp_endpoint(const MailAccount& account, std::chrono::seconds timeout) {
    return {"smtp",       account.host,     account.port, account.port == 465,
            account.user, account.password, timeout};
}

// The URL's path is the name the client greets with (EHLO).
std::string smtp_url(const MailTransfer& transfer) {
    return transfer.base_url() + "/" + local_host_name();
}

struct Upload {
    const std::string& bytes;
    const bool& logged_in;
    bool refused = false;  // the server took the mail without a login
    size_t offset = 0;
};

size_t read_upload(char* buffer, size_t size, size_t count, void* data) {
    auto& upload = *static_cast<Upload*>(data);
    if (!upload.logged_in) {  // not one byte of the mail without a login
        upload.refused = true;
        return CURL_READFUNC_ABORT;
    }
    const size_t n = std::min(size * count, upload.bytes.size() - upload.offset);
    // Raw bytes into curl's buffer, sized by the return value: no terminator belongs there.
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
    std::memcpy(buffer, upload.bytes.data() + upload.offset, n);
    upload.offset += n;
    return n;
}

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// libcurl goes on without logging in when the server offers no AUTH; an account with a password
// that was never used must not pass for a login, nor send as an open relay would.
int note_auth(CURL*, curl_infotype type, char* data, size_t size, void* sent) {
    if (type == CURLINFO_HEADER_OUT && size >= 5 && std::memcmp(data, "AUTH ", 5) == 0) {
        *static_cast<bool*>(sent) = true;
    }
    return 0;
}

void watch_login(MailTransfer& transfer, bool* auth_sent) {
    curl_easy_setopt(transfer.handle(), CURLOPT_DEBUGFUNCTION, &note_auth);
    curl_easy_setopt(transfer.handle(), CURLOPT_DEBUGDATA, auth_sent);
    curl_easy_setopt(transfer.handle(), CURLOPT_VERBOSE, 1L);
}

struct SList {
    curl_slist* list = nullptr;
    ~SList() { curl_slist_free_all(list); }
};

void perform_with_login(MailTransfer& transfer, const bool& auth_sent,
                        const bool& refused_upload = false) {
    try {
        transfer.perform();
    } catch (const MailError&) {
        if (!refused_upload) throw;
    }
    if (!auth_sent) {
        throw MailError("AuthenticationUnavailableError", "サーバーがログインを受け付けていません");
    }
}

}  // namespace

void send_via_smtp(const nlohmann::json& value, const std::string& to, const std::string& subject,
                   const std::string& body, const std::string& sender_name,
                   std::chrono::seconds stall_timeout, const std::string& message_id) {
    const auto account = read_mail_account(value);
    if (account.from.empty()) throw MailError("MissingFieldError", "項目がありません: from");
    const auto bytes = build_plain_message(
        {sender_name, account.from, to, account.reply_to, subject, body, message_id});
    const auto envelope = account.envelope_from.empty() ? account.from : account.envelope_from;

    MailTransfer transfer(smtp_endpoint(account, stall_timeout));
    CURL* curl = transfer.handle();
    const auto url = smtp_url(transfer);
    const auto mail_from = "<" + envelope + ">";
    SList recipients;
    recipients.list = curl_slist_append(nullptr, ("<" + to + ">").c_str());
    bool auth_sent = false;
    watch_login(transfer, &auth_sent);
    Upload upload{bytes, auth_sent};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mail_from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.list);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &read_upload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    perform_with_login(transfer, auth_sent, upload.refused);
}

void smtp_login_check(const MailAccount& account, std::chrono::seconds timeout) {
    MailTransfer transfer(smtp_endpoint(account, timeout));
    CURL* curl = transfer.handle();
    const auto url = smtp_url(transfer);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Without a message libcurl logs in and sends this command, then QUIT.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard);
    bool auth_sent = false;
    watch_login(transfer, &auth_sent);
    perform_with_login(transfer, auth_sent);
}

}  // namespace kovanta::mail

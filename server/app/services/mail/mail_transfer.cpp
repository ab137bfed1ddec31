#include "app/services/mail/mail_transfer.hpp"

#include "app/services/mail/mail_error.hpp"
#include "leadgen/net/abort.hpp"
#include "leadgen/net/trust_store.hpp"

namespace kovanta::mail {

namespace {

std::string kind_of(CURLcode code, long reply) {
    switch (code) {
        case CURLE_LOGIN_DENIED:
            return "AuthenticationError";
        case CURLE_OPERATION_TIMEDOUT:
            return "TimeoutError";
        case CURLE_COULDNT_CONNECT:
            return "ConnectionRefusedError";
        case CURLE_COULDNT_RESOLVE_HOST:
            return "HostNotFoundError";
        case CURLE_USE_SSL_FAILED:
            return "StartTLSUnavailableError";
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return "CertificateError";
        case CURLE_SSL_CONNECT_ERROR:
            return "TLSError";
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return "ConnectionError";
        case CURLE_QUOTE_ERROR:
            return "CommandRefusedError";
        default:
            break;
    }
    return reply >= 400 ? "RefusedError" : "ProtocolError";
}

}  // namespace

MailTransfer::MailTransfer(const MailEndpoint& endpoint)
    : curl_(curl_easy_init()), timeout_(endpoint.timeout) {
    if (!curl_) throw MailError("InternalError", "通信の準備に失敗しました");
    const std::string scheme = endpoint.scheme + (endpoint.implicit_tls ? "s" : "");
    base_url_ = scheme + "://" + endpoint.host + ":" + std::to_string(endpoint.port);
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, error_);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    if (!endpoint.implicit_tls) curl_easy_setopt(curl_, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    leadgen::set_trust_store(curl_);
    curl_easy_setopt(curl_, CURLOPT_USERNAME, endpoint.user.c_str());
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, endpoint.password.c_str());
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, long(endpoint.timeout.count()));
    // Also bounds the wait for the reply to the polite QUIT or LOGOUT that libcurl sends when the
    // handle is cleaned up: without it a server that stopped answering holds the caller for
    // libcurl's own two minutes after the transfer has already given up.
    curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(endpoint.timeout.count()));
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &MailTransfer::on_progress);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
}

MailTransfer::~MailTransfer() { curl_easy_cleanup(curl_); }

// A server that holds the line counts from the last byte moved; an upload that keeps moving is
// never cut short by a total limit.
int MailTransfer::on_progress(void* data, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto& self = *static_cast<MailTransfer*>(data);
    if (leadgen::outbound_calls_aborted()) {
        self.aborted_ = true;
        return 1;
    }
    const auto now = std::chrono::steady_clock::now();
    if (down + up != self.moved_) {
        self.moved_ = down + up;
        self.last_progress_ = now;
    } else if (now - self.last_progress_ > self.timeout_) {
        self.stalled_ = true;
        return 1;
    }
    return 0;
}

void MailTransfer::perform() {
    error_[0] = '\0';
    stalled_ = aborted_ = false;
    moved_ = 0;
    last_progress_ = std::chrono::steady_clock::now();
    const CURLcode code = curl_easy_perform(curl_);
    if (code == CURLE_OK) return;
    long reply = 0;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &reply);
    if (stalled_) {
        throw MailError("TimeoutError", std::to_string(timeout_.count()) + "秒間応答がありません");
    }
    if (aborted_) throw MailError("AbortedError", "サーバーの停止により中断しました");
    std::string message = error_[0] ? error_ : curl_easy_strerror(code);
    if (reply > 0) message += " (" + std::to_string(reply) + ")";
    throw MailError(kind_of(code, reply), message);
}

}  // namespace kovanta::mail

#include "app/services/mail/imap_session.hpp"

#include <poll.h>

#include <charconv>
#include <functional>

#include "app/services/mail/mail_error.hpp"
#include "app/services/mail/mail_transfer.hpp"
#include "leadgen/net/abort.hpp"

namespace kovanta::mail {

namespace {

constexpr size_t kMaxAnswerBytes = 64u << 20;  // a report larger than this is passed over

std::optional<long long> number_at(const std::string& text, size_t at) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() + at) return std::nullopt;
    return value;
}

// The literal size announced at the end of a line ("... {123}"), if any.
std::optional<size_t> literal_size(const std::string& line) {
    if (line.size() < 3 || line.back() != '}') return std::nullopt;
    const auto open = line.rfind('{');
    if (open == std::string::npos) return std::nullopt;
    const auto size = number_at(line, open + 1);
    if (!size || *size < 0) return std::nullopt;
    return static_cast<size_t>(*size);
}

class CurlImap : public ImapConnection {
  public:
    CurlImap(std::string host, int port, std::chrono::seconds timeout)
        : host_(std::move(host)), port_(port), timeout_(timeout) {}

    ~CurlImap() override {
        if (!transfer_) return;
        try {
            command("LOGOUT");
        } catch (const std::exception&) {
            // The connection closes either way.
        }
    }

    void login(const std::string& user, const std::string& password) override {
        transfer_ = std::make_unique<MailTransfer>(
            MailEndpoint{"imap", host_, port_, true, user, password, timeout_});
        const auto url = transfer_->base_url() + "/";
        curl_easy_setopt(transfer_->handle(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(transfer_->handle(), CURLOPT_CONNECT_ONLY, 1L);
        try {
            transfer_->perform();
        } catch (...) {
            transfer_.reset();
            throw;
        }
    }

    std::string examine_inbox() override {
        try {
            return uidvalidity_in(command("EXAMINE INBOX"));
        } catch (const MailError& e) {
            if (e.kind() == "CommandRefusedError")
                throw MailError("MailboxError", "受信箱を開けません");
            throw;
        }
    }

    std::vector<long long> uid_search(const std::string& criteria) override {
        return search_uids_in(command("UID SEARCH " + criteria));
    }

    std::optional<std::string> uid_fetch(long long uid, const std::string& item) override {
        return literal_in(command("UID FETCH " + std::to_string(uid) + " " + item));
    }

  private:
    // Writes one tagged command and reads up to its tagged answer; returns what came before it.
    std::string command(const std::string& text) {
        if (!transfer_) throw MailError("ProtocolError", "ログインしていません");
        const std::string tag = "K" + std::to_string(++tag_number_);
        send_all(tag + " " + text + "\r\n");
        std::string answer;
        while (true) {
            std::string line = read_line();
            answer += line;
            if (const auto size = literal_size(trimmed(line))) {
                if (*size > kMaxAnswerBytes) throw MailError("ProtocolError", "応答が大きすぎます");
                answer += read_bytes(*size);
                continue;
            }
            if (line.rfind(tag + " ", 0) == 0) {
                answer.resize(answer.size() - line.size());
                const auto status = line.substr(tag.size() + 1, 2);
                if (status != "OK") {
                    throw MailError("CommandRefusedError",
                                    text.substr(0, text.find(' ')) + " が拒否されました");
                }
                return answer;
            }
            if (answer.size() > kMaxAnswerBytes)
                throw MailError("ProtocolError", "応答が大きすぎます");
        }
    }

    static std::string trimmed(const std::string& line) {
        auto end = line.find_last_not_of("\r\n");
        return end == std::string::npos ? std::string() : line.substr(0, end + 1);
    }

    void wait_socket(bool for_write) {
        curl_socket_t socket = CURL_SOCKET_BAD;
        curl_easy_getinfo(transfer_->handle(), CURLINFO_ACTIVESOCKET, &socket);
        if (socket == CURL_SOCKET_BAD) throw MailError("ConnectionError", "接続が切れました");
        pollfd fd{static_cast<int>(socket), static_cast<short>(for_write ? POLLOUT : POLLIN), 0};
        const auto deadline = std::chrono::steady_clock::now() + timeout_;
        while (true) {
            if (leadgen::outbound_calls_aborted()) {
                throw MailError("AbortedError", "サーバーの停止により中断しました");
            }
            const int ready = ::poll(&fd, 1, 200);
            if (ready > 0) return;
            if (ready < 0 && errno != EINTR) throw MailError("ConnectionError", "接続が切れました");
            if (std::chrono::steady_clock::now() > deadline) {
                throw MailError("TimeoutError",
                                std::to_string(timeout_.count()) + "秒間応答がありません");
            }
        }
    }

    void send_all(const std::string& bytes) {
        size_t sent_total = 0;
        while (sent_total < bytes.size()) {
            size_t sent = 0;
            const auto code = curl_easy_send(transfer_->handle(), bytes.data() + sent_total,
                                             bytes.size() - sent_total, &sent);
            if (code == CURLE_AGAIN) {
                wait_socket(true);
                continue;
            }
            if (code != CURLE_OK) throw MailError("ConnectionError", curl_easy_strerror(code));
            sent_total += sent;
        }
    }

    // Reads more into the buffer; the time-out counts from the last byte received.
    void receive() {
        char chunk[16384];
        while (true) {
            size_t n = 0;
            const auto code = curl_easy_recv(transfer_->handle(), chunk, sizeof chunk, &n);
            if (code == CURLE_AGAIN) {
                wait_socket(false);
                continue;
            }
            if (code != CURLE_OK) throw MailError("ConnectionError", curl_easy_strerror(code));
            if (n == 0) throw MailError("ConnectionError", "サーバーが接続を閉じました");
            buffer_.append(chunk, n);
            return;
        }
    }

    std::string read_line() {
        size_t end;
        while ((end = buffer_.find('\n')) == std::string::npos) {
            if (buffer_.size() > kMaxAnswerBytes)
                throw MailError("ProtocolError", "応答が不正です");
            receive();
        }
        std::string line = buffer_.substr(0, end + 1);
        buffer_.erase(0, end + 1);
        return line;
    }

    std::string read_bytes(size_t size) {
        while (buffer_.size() < size) receive();
        std::string bytes = buffer_.substr(0, size);
        buffer_.erase(0, size);
        return bytes;
    }

    std::string host_;
    int port_;
    std::chrono::seconds timeout_;
    std::unique_ptr<MailTransfer> transfer_;
    std::string buffer_;
    long long tag_number_ = 0;
};

}  // namespace

std::unique_ptr<ImapConnection> open_imap(const std::string& host, int port,
                                          std::chrono::seconds timeout) {
    return std::make_unique<CurlImap>(host, port, timeout);
}

std::string uidvalidity_in(const std::string& answer) {
    const auto at = answer.find("[UIDVALIDITY ");
    if (at == std::string::npos) return {};
    const auto value = number_at(answer, at + 13);
    return value ? std::to_string(*value) : std::string();
}

std::vector<long long> search_uids_in(const std::string& answer) {
    std::vector<long long> uids;
    const auto at = answer.find("* SEARCH");
    if (at == std::string::npos) return uids;
    const auto end = std::min(answer.find('\n', at), answer.size());
    size_t i = at + 8;
    while (i < end) {
        if (answer[i] == ' ') {
            ++i;
            continue;
        }
        const auto value = number_at(answer, i);
        if (!value) break;
        uids.push_back(*value);
        const auto next = answer.find(' ', i);
        if (next == std::string::npos) break;
        i = next;
    }
    return uids;
}

std::optional<std::string> literal_in(const std::string& answer) {
    const auto close = answer.find("}\r\n");
    if (close == std::string::npos) return std::nullopt;
    const auto open = answer.rfind('{', close);
    if (open == std::string::npos) return std::nullopt;
    const auto size = number_at(answer, open + 1);
    if (!size || *size < 0) return std::nullopt;
    const auto start = close + 3;
    return answer.substr(start,
                         std::min<size_t>(static_cast<size_t>(*size), answer.size() - start));
}

}  // namespace kovanta::mail

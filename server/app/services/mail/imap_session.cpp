/*
 * Holds an IMAP conversation over a connection that libcurl opens and logs in to; from then on the
 * code writes commands and reads answers itself. login has to come first. Each later method goes
 * through command, which sets the deadline, and exchange, which sends a tagged line and collects
 * lines and literals until that tag comes back. Bytes that arrive early wait in buffer_ for the
 * next read. The two parsers at the end work on the answer text alone and need no connection.
 */
#include "app/services/mail/imap_session.hpp"

#include <poll.h>

#include <algorithm>
#include <charconv>
#include <functional>

#include "app/services/mail/mail_error.hpp"
#include "app/services/mail/mail_transfer.hpp"
#include "leadgen/net/abort.hpp"

namespace kovanta::mail {

namespace {

using Clock = std::chrono::steady_clock;

// Reading stops at the first character that is not a digit, so "123}" gives 123. No digits or a
// number too large for long long gives nothing; a minus sign is accepted, so callers that need a
// size check for it.
std::optional<long long> number_at(const std::string& text, size_t at) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() + at) return std::nullopt;
    return value;
}

// The literal size announced at the end of a line ("... {123}"), if any.
std::optional<size_t> literal_size(const std::string& line) {
    // Expects the line without its line end: "* 5 FETCH (BODY[] {123}" gives 123. The shortest
    // possible form is "{0}".
    if (line.size() < 3 || line.back() != '}') return std::nullopt;
    const auto open = line.rfind('{');
    if (open == std::string::npos) return std::nullopt;
    const auto size = number_at(line, open + 1);
    if (!size || *size < 0) return std::nullopt;
    return static_cast<size_t>(*size);
}

std::string trimmed(const std::string& line) {
    auto end = line.find_last_not_of("\r\n");
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

// One command's answer: its lines, and its literals kept apart so that a large one is stored
// once, never copied as the answer grows.
struct Answer {
    std::string lines;
    std::vector<std::string> literals;
};

class CurlImap : public ImapConnection {
  public:
    CurlImap(std::string host, int port, ImapLimits limits)
        : host_(std::move(host)), port_(port), limits_(limits) {}

    ~CurlImap() override {
        // LOGOUT is sent only on a connection that is logged in and still in step. It waits for
        // its answer within the usual limits, so destroying a session can take a moment, and an
        // exception must not leave the destructor.
        if (!transfer_ || broken_) return;
        try {
            command("LOGOUT");
        } catch (const std::exception&) {
            // The connection closes either way.
        }
    }

    void login(const std::string& user, const std::string& password) override {
        transfer_ = std::make_unique<MailTransfer>(
            MailEndpoint{"imap", host_, port_, true, user, password, limits_.idle});
        const auto url = transfer_->base_url() + "/";
        curl_easy_setopt(transfer_->handle(), CURLOPT_URL, url.c_str());
        // Makes perform stop once the connection is set up, leaving the socket to curl_easy_send
        // and curl_easy_recv.
        curl_easy_setopt(transfer_->handle(), CURLOPT_CONNECT_ONLY, 1L);
        // Bounds the login only; later commands are timed by deadline_.
        curl_easy_setopt(transfer_->handle(), CURLOPT_TIMEOUT, long(limits_.per_command.count()));
        try {
            transfer_->perform();
        } catch (...) {
            // Without a transfer, later commands report that there is no login, and the destructor
            // sends no LOGOUT.
            transfer_.reset();
            throw;
        }
    }

    std::string examine_inbox() override {
        try {
            // EXAMINE opens the mailbox read-only, so reading messages does not change their
            // flags.
            return uidvalidity_in(command("EXAMINE INBOX").lines);
        } catch (const MailError& e) {
            // Only a refusal means the mailbox cannot be opened; timeouts and lost connections
            // keep their own kind.
            if (e.kind() == "CommandRefusedError")
                throw MailError("MailboxError", "受信箱を開けません");
            throw;
        }
    }

    std::vector<long long> uid_search(const std::string& criteria) override {
        return search_uids_in(command("UID SEARCH " + criteria).lines);
    }

    std::optional<std::string> uid_fetch(long long uid, const std::string& item) override {
        auto answer = command("UID FETCH " + std::to_string(uid) + " " + item);
        // IMAP answers OK without data for an unknown UID, so a missing literal is a normal result
        // and not an error. Only the first literal is returned, so the item should ask for a
        // single one.
        if (answer.literals.empty()) return std::nullopt;
        return std::move(answer.literals.front());
    }

  private:
    // Writes one tagged command and reads up to its tagged answer. A failure that leaves the
    // conversation out of step marks it broken: no later command is tried on it.
    Answer command(const std::string& text) {
        if (!transfer_) throw MailError("ProtocolError", "ログインしていません");
        if (broken_) throw MailError("ConnectionError", "接続が切れました");
        // One deadline covers the whole exchange, including its literals, however steadily the
        // bytes arrive.
        deadline_ = Clock::now() + limits_.per_command;
        try {
            return exchange(text);
        } catch (const MailError& e) {
            // A refusal or an oversized answer is thrown after the tagged line has been read. A
            // timeout can leave half an answer behind, which the next command would take for its
            // own.
            if (!concerns_one_message(e)) broken_ = true;
            throw;
        }
    }

    Answer exchange(const std::string& text) {
        const std::string tag = "K" + std::to_string(++tag_number_);
        send_all(tag + " " + text + "\r\n");
        Answer answer;
        size_t literal_bytes = 0;
        bool too_large = false;
        while (true) {
            std::string line = read_line();
            // The space after the tag keeps "K1" from matching a line that starts with "K12".
            if (line.rfind(tag + " ", 0) == 0) {
                if (line.substr(tag.size() + 1, 2) != "OK") {
                    // Only the first word of the command goes into the message, so a refused "UID
                    // SEARCH ..." is reported as "UID" without its criteria.
                    throw MailError("CommandRefusedError",
                                    text.substr(0, text.find(' ')) + " が拒否されました");
                }
                if (too_large) {
                    // The shift turns bytes into whole megabytes: 26214400 gives 25.
                    throw MailError("TooLargeError",
                                    "応答が大きすぎます（" +
                                        std::to_string(limits_.answer_bytes >> 20) + "MB 超）");
                }
                return answer;
            }
            // A literal may contain line breaks or text that looks like a tag, so it is read by
            // its count and not by lines. What follows it, such as the closing parenthesis,
            // arrives as the next line.
            const auto size = literal_size(trimmed(line));
            if (!too_large) answer.lines += line;
            // Text lines past the cap end the exchange at once; a literal that is too large has a
            // known length and can be skipped below.
            if (answer.lines.size() + literal_bytes > limits_.answer_bytes)
                throw MailError("ProtocolError", "応答が不正です");
            if (!size) continue;
            // Past the cap the rest of the answer is read and dropped, so the next command
            // finds the conversation in step.
            if (!too_large && answer.lines.size() + literal_bytes + *size > limits_.answer_bytes) {
                too_large = true;
                answer = {};  // what was kept goes now, not after the rest has been read
            }
            if (too_large) {
                read_bytes(*size, nullptr);
                continue;
            }
            literal_bytes += *size;
            answer.literals.emplace_back();
            read_bytes(*size, &answer.literals.back());
        }
    }

    // The idle limit restarts with each wait, while the deadline stays fixed for the command.
    // Passing time_point::max() switches the idle check off.
    void check_time(Clock::time_point idle_until) const {
        if (leadgen::outbound_calls_aborted()) {
            throw MailError("AbortedError", "サーバーの停止により中断しました");
        }
        const auto now = Clock::now();
        if (now > deadline_) {
            throw MailError("TimeoutError", std::to_string(limits_.per_command.count()) +
                                                "秒以内に応答が終わりませんでした");
        }
        if (now > idle_until) {
            throw MailError("TimeoutError",
                            std::to_string(limits_.idle.count()) + "秒間応答がありません");
        }
    }

    void wait_socket(bool for_write) {
        curl_socket_t socket = CURL_SOCKET_BAD;
        curl_easy_getinfo(transfer_->handle(), CURLINFO_ACTIVESOCKET, &socket);
        if (socket == CURL_SOCKET_BAD) throw MailError("ConnectionError", "接続が切れました");
        pollfd fd{static_cast<int>(socket), static_cast<short>(for_write ? POLLOUT : POLLIN), 0};
        const auto idle_until = Clock::now() + limits_.idle;
        while (true) {
            check_time(idle_until);
            // Waits in slices of 200 ms, so a server stop or an expired limit is noticed soon even
            // on a silent connection.
            const int ready = ::poll(&fd, 1, 200);
            // A hang-up or socket error also counts as ready; the send or receive that follows
            // reports it.
            if (ready > 0) return;
            if (ready < 0 && errno != EINTR) throw MailError("ConnectionError", "接続が切れました");
        }
    }

    void send_all(const std::string& bytes) {
        size_t sent_total = 0;
        while (sent_total < bytes.size()) {
            size_t sent = 0;
            // libcurl may take only part of the bytes, so each round continues at sent_total.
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

    // Reads what has arrived, at most `size` bytes, into `out`; returns how many. A server that
    // keeps sending still ends at the command's deadline.
    size_t receive(char* out, size_t size) {
        while (true) {
            check_time(Clock::time_point::max());
            size_t n = 0;
            // Receiving is tried before waiting, because libcurl may already hold decrypted bytes
            // that poll on the socket would not show.
            const auto code = curl_easy_recv(transfer_->handle(), out, size, &n);
            if (code == CURLE_AGAIN) {
                wait_socket(false);
                continue;
            }
            if (code != CURLE_OK) throw MailError("ConnectionError", curl_easy_strerror(code));
            // Zero bytes without an error means the other side has closed; without this check the
            // reading loops would never end.
            if (n == 0) throw MailError("ConnectionError", "サーバーが接続を閉じました");
            return n;
        }
    }

    std::string read_line() {
        size_t end;
        while ((end = buffer_.find('\n')) == std::string::npos) {
            // Without this limit a server that never sends a line end could grow the buffer until
            // the deadline.
            if (buffer_.size() > limits_.answer_bytes)
                throw MailError("ProtocolError", "応答が不正です");
            char chunk[16384];
            buffer_.append(chunk, receive(chunk, sizeof chunk));
        }
        std::string line = buffer_.substr(0, end + 1);
        buffer_.erase(0, end + 1);
        return line;
    }

    // Appends the next `size` bytes to `out`, or drops them when `out` is null. The literal is
    // written once into its own string: no second copy of a large message.
    void read_bytes(size_t size, std::string* out) {
        // read_line may have fetched the start of the literal along with its line: of 100 bytes
        // with 30 buffered, 70 are still to be received.
        const size_t buffered = std::min(size, buffer_.size());
        if (out) {
            // exchange passes a string only when the size fits under the answer cap, so the
            // server's number cannot reserve more than that.
            out->reserve(size);
            out->append(buffer_, 0, buffered);
        }
        buffer_.erase(0, buffered);
        size_t left = size - buffered;
        char chunk[16384];
        while (left > 0) {
            // Never asks for more than is left, so what follows the literal stays for read_line.
            const size_t n = receive(chunk, std::min(left, sizeof chunk));
            if (out) out->append(chunk, n);
            left -= n;
        }
    }

    std::string host_;
    int port_;
    ImapLimits limits_;
    std::unique_ptr<MailTransfer> transfer_;
    // Received but not yet consumed; it carries over from one read to the next.
    std::string buffer_;
    long long tag_number_ = 0;
    Clock::time_point deadline_;  // of the command being exchanged
    // Never cleared, not even by login: after a break a new session is needed.
    bool broken_ = false;
};

}  // namespace

// Makes no connection yet; that happens in login.
std::unique_ptr<ImapConnection> open_imap(const std::string& host, int port, ImapLimits limits) {
    return std::make_unique<CurlImap>(host, port, limits);
}

ImapFactory imap_factory(ImapLimits limits) {
    // The limits are captured by value, so the factory does not depend on the caller's copy.
    return [limits](const std::string& host, int port) { return open_imap(host, port, limits); };
}

std::string uidvalidity_in(const std::string& answer) {
    const auto at = answer.find("[UIDVALIDITY ");
    if (at == std::string::npos) return {};
    // 13 is the length of "[UIDVALIDITY "; "[UIDVALIDITY 42]" gives "42".
    const auto value = number_at(answer, at + 13);
    return value ? std::to_string(*value) : std::string();
}

std::vector<long long> search_uids_in(const std::string& answer) {
    std::vector<long long> uids;
    const auto at = answer.find("* SEARCH");
    if (at == std::string::npos) return uids;
    // Without a line end, find returns npos and the end of the text is used instead.
    const auto end = std::min(answer.find('\n', at), answer.size());
    size_t i = at + 8;
    while (i < end) {
        if (answer[i] == ' ') {
            ++i;
            continue;
        }
        const auto value = number_at(answer, i);
        // "* SEARCH 4 9" gives 4 and 9. With no hits the carriage return comes straight after the
        // keyword, is not a number, and leaves the list empty.
        if (!value) break;
        uids.push_back(*value);
        const auto next = answer.find(' ', i);
        if (next == std::string::npos) break;
        i = next;
    }
    return uids;
}

}  // namespace kovanta::mail

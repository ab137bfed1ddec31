/*
 * Sends one HTTP request up to max_retries + 1 times on the caller's session and decides after
 * each attempt whether to stop or to wait and go on. detail::perform_attempt does the transfer and
 * reports an outcome: time-outs, connection errors and retryable statuses lead to another round,
 * the other outcomes end the call. A response is handed back whatever its status, so callers must
 * check it, while nullopt means that no usable response came. Bad arguments throw before anything
 * is sent.
 */
#include "leadgen/net/request_with_retry.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "leadgen/log/logger.hpp"
#include "leadgen/net/sleep.hpp"
#include "transfer.hpp"

namespace leadgen {
namespace {

void check_arguments(std::string_view method, const RetrySettings& retry,
                     const RequestOptions& options) {
    if (method.empty()) throw std::invalid_argument("request_with_retry: empty method");
    if (retry.max_retries < 0) throw std::invalid_argument("request_with_retry: max_retries < 0");
    // Negated comparisons here and below also reject NaN, which fails every ordering test.
    if (!(retry.backoff_seconds >= 0)) {
        throw std::invalid_argument("request_with_retry: backoff_seconds < 0");
    }
    if (!(retry.timeout > 0) || !std::isfinite(retry.timeout)) {
        throw std::invalid_argument("request_with_retry: timeout must be positive");
    }
    if (!(retry.deadline >= 0) || !std::isfinite(retry.deadline)) {
        throw std::invalid_argument("request_with_retry: deadline < 0");
    }
    // Presence counts, not content: an empty JSON object next to data already makes two bodies.
    const int bodies = (options.json ? 1 : 0) + (options.form ? 1 : 0) + (options.data ? 1 : 0);
    if (bodies > 1) {
        throw std::invalid_argument("request_with_retry: give only one of json, form and data");
    }
}

bool is_retryable(int status) {
    return std::find(kRetryableStatus.begin(), kRetryableStatus.end(), status) !=
           kRetryableStatus.end();
}

}  // namespace

std::optional<HttpResponse> request_with_retry(HttpSession& session, std::string_view method,
                                               const std::string& url, const RetrySettings& retry,
                                               const RequestOptions& options) {
    check_arguments(method, retry, options);
    auto log = get_logger("http");
    const std::string tag = retry.label.empty() ? "" : "[" + retry.label + "] ";
    const int attempts = retry.max_retries + 1;
    // The same value goes to each attempt, and the waits between attempts are not deducted from
    // it. With no deadline set, a time-out of 0.5 s gives 2 s.
    const double deadline = retry.deadline > 0 ? retry.deadline : 4 * retry.timeout;

    for (int n = 1; n <= attempts; ++n) {
        // Doubles from round to round: a back-off of 2 gives 2, 4 and 8 s. A Retry-After header
        // may replace it below.
        double wait = retry.backoff_seconds * std::pow(2.0, n - 1);
        detail::Attempt attempt =
            detail::perform_attempt(session, method, url, options, retry.timeout, deadline);
        switch (attempt.outcome) {
            case detail::Outcome::kTimeout:
                log->warn("{}タイムアウト ({}/{}): {}", tag, n, attempts, url);
                break;
            case detail::Outcome::kConnectionError:
                log->warn("{}接続エラー ({}/{}): {} - {}", tag, n, attempts, url,
                          attempt.error_kind);
                break;
            case detail::Outcome::kTooLarge:
                if (options.keep_truncated) return std::move(attempt.response);
                log->error("{}レスポンスが上限 {} バイトを超えたため中断しました: {}", tag,
                           options.max_body_bytes, url);
                return std::nullopt;
            case detail::Outcome::kDeadline:
                log->error("{}制限時間 {:.1f}秒を超えたため中断しました: {}", tag, deadline, url);
                return std::nullopt;
            case detail::Outcome::kAborted:
                log->warn("{}終了処理のため中断しました: {}", tag, url);
                return std::nullopt;
            case detail::Outcome::kFailure:
                log->error("{}リクエスト失敗（リトライ不可）: {} - {}", tag, url,
                           attempt.error_text);
                return std::nullopt;
            case detail::Outcome::kResponse: {
                const int status = attempt.response.status;
                // On the last attempt a retryable status is returned too, after an error line, so
                // that the caller sees the 503 rather than nothing.
                if (!is_retryable(status) || n == attempts) {
                    if (is_retryable(status)) {
                        log->error("{}HTTP {} が解消しませんでした: {}", tag, status, url);
                    }
                    return std::move(attempt.response);
                }
                const auto header = attempt.response.header("Retry-After");
                if (header) {
                    const auto asked =
                        retry_after_seconds(*header, std::chrono::system_clock::now());
                    // The server's wish replaces the back-off even when it is shorter, down to 0.
                    // An unreadable value leaves the back-off in place.
                    if (asked) wait = *asked;
                }
                if (status == 429) {
                    log->warn("{}レートリミット(429)。{:.1f}秒待機して再試行 ({}/{})", tag, wait, n,
                              attempts);
                } else {
                    log->warn("{}HTTP {}。{:.1f}秒待機して再試行 ({}/{})", tag, status, wait, n,
                              attempts);
                }
                break;
            }
        }
        if (n < attempts) sleep_seconds(wait);
    }
    // Reached only when the last attempt timed out or failed to connect, since a response returns
    // from inside the loop. Responses from earlier attempts are not kept.
    log->error("{}リトライ上限に達しました: {}", tag, url);
    return std::nullopt;
}

}  // namespace leadgen

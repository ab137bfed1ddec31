#pragma once
// The one function through which every outbound HTTP call goes: sends, retries transient failures
// with exponential back-off, honours Retry-After, and never throws for network trouble.
#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "leadgen/net/headers.hpp"
#include "leadgen/net/http_response.hpp"
#include "leadgen/net/http_session.hpp"
#include "leadgen/net/retry_after.hpp"

namespace leadgen {

// Statuses that are retried; every other status is returned on the first attempt.
inline constexpr std::array<int, 5> kRetryableStatus = {429, 500, 502, 503, 504};

struct RetrySettings {
    int max_retries = 3;           // attempts = max_retries + 1
    double backoff_seconds = 2.0;  // wait after attempt n: backoff_seconds * 2^(n-1)
    // Seconds for establishing the connection, and for each wait for response data of one
    // attempt (libcurl measures the latter in whole seconds, so it is rounded up).
    double timeout = 15.0;
    // Seconds one attempt may take in all, however steadily data arrives, so a server that sends
    // a byte now and then within `timeout` cannot hold the caller; zero means four times
    // `timeout`. Reaching it ends the call without a retry: a server that slow stays that slow.
    double deadline = 0.0;
    std::string label{};  // when not empty, every log line starts with "[label] "
};

// The largest body a call accepts unless it says otherwise: far above any answer of the services
// called, far below what would strain the desktop's memory.
inline constexpr std::size_t kDefaultMaxBodyBytes = 16 * 1024 * 1024;

// Passed unchanged to every attempt. At most one of json, form and data.
// Every member has an initializer so callers can name only what they set ({.json = body}).
struct RequestOptions {
    QueryParams params{};                  // appended to the URL's query string, encoded
    std::optional<nlohmann::json> json{};  // body, with Content-Type application/json
    std::optional<FormFields> form{};      // body, application/x-www-form-urlencoded
    std::optional<std::string> data{};     // raw body; give its Content-Type in headers
    Headers headers{};                     // over the client's defaults; same name replaces
    // Redirects are followed only by site clients (see http_session.hpp), and by them only when
    // this is set.
    bool allow_redirects = true;
    // Bytes of body accepted, counted as they arrive with any Content-Encoding undone, so a small
    // compressed answer that inflates without end is stopped early. A longer body ends the
    // attempt: without keep_truncated there is no response (not retried); with it the response is
    // handed back marked `truncated`.
    std::size_t max_body_bytes = kDefaultMaxBodyBytes;
    bool keep_truncated = false;
};

// Sends `method` `url` through `session` and returns the final response, or nothing when no
// response could be obtained (every attempt timed out or failed to connect, or the request
// cannot be sent at all: malformed URL, scheme other than http/https, too many redirects, broken
// response framing). A response with any status is a result; the caller judges it.
// `url` is written to the log: put keys and secrets into options.params or options.headers.
// Waits go through sleep_seconds(). Blocks the calling thread, which must own `session`.
// Throws std::invalid_argument only for bad arguments (empty method, negative max_retries or
// backoff, non-positive timeout, negative deadline, more than one body).
// A site client's refusal of an internal address is a failure that is not retried.
// TLS certificates and host names are always verified; SSL_CERT_FILE and SSL_CERT_DIR, read at
// each call, replace the system trust store.
std::optional<HttpResponse> request_with_retry(HttpSession& session, std::string_view method,
                                               const std::string& url,
                                               const RetrySettings& retry = {},
                                               const RequestOptions& options = {});

}  // namespace leadgen

#pragma once
// One attempt of request_with_retry: a single libcurl transfer and what became of it.
#include <string>
#include <string_view>

#include "leadgen/net/http_response.hpp"
#include "leadgen/net/http_session.hpp"
#include "leadgen/net/request_with_retry.hpp"

namespace leadgen::detail {

enum class Outcome {
    kResponse,         // a response arrived (any status)
    kTimeout,          // connecting or waiting for data took longer than the time-out
    kConnectionError,  // refused or reset, name resolution, TLS handshake, proxy
    kTooLarge,         // the body went past max_body_bytes; `response` holds what arrived
    kDeadline,         // the attempt as a whole took longer than its deadline
    kFailure,          // anything else, a refused internal address too; retrying cannot help
    kAborted,          // the process is ending (abort_outbound_calls)
};

struct Attempt {
    Outcome outcome = Outcome::kFailure;
    HttpResponse response;   // with kResponse and kTooLarge
    std::string error_kind;  // with kConnectionError: the libcurl error's name
    std::string error_text;  // with every error: libcurl's description
};

// `timeout` bounds connecting and each silence; `deadline` the whole attempt (both seconds).
Attempt perform_attempt(HttpSession& session, std::string_view method, const std::string& url,
                        const RequestOptions& options, double timeout, double deadline);

}  // namespace leadgen::detail

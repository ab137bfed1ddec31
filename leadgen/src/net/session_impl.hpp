#pragma once
// Inside of HttpSession: one libcurl easy handle. Reusing it keeps its connection cache across
// requests; curl_easy_reset between requests clears options only. The cookies live in a share of
// their own (see perform_attempt for why).
#include <curl/curl.h>

#include <functional>
#include <memory>
#include <string>

#include "leadgen/net/http_session.hpp"

namespace leadgen {

struct HttpSession::Impl {
    // Declared before the handle so that it outlives it: a share is freed only once no handle
    // uses it.
    std::unique_ptr<CURLSH, decltype(&curl_share_cleanup)> cookies{nullptr, curl_share_cleanup};
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl{nullptr, curl_easy_cleanup};
    Headers default_headers;
    bool follow_redirects = false;
    // Site clients: whether a connection to this numeric address and port must not be opened.
    // Empty for service clients. Tests replace it to let one loopback server stand for the outside.
    std::function<bool(const std::string& address, int port)> refuse_connection;
};

}  // namespace leadgen

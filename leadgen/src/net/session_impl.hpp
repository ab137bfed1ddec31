#pragma once
// Inside of HttpSession: one libcurl easy handle. Reusing it keeps its connection cache and its
// cookie engine across requests; curl_easy_reset between requests clears options only.
#include <curl/curl.h>

#include <memory>

#include "leadgen/net/http_session.hpp"

namespace leadgen {

struct HttpSession::Impl {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl{nullptr, curl_easy_cleanup};
    Headers default_headers;
};

}  // namespace leadgen

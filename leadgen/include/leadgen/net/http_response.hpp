#pragma once
// One HTTP response as request_with_retry hands it back.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "leadgen/net/headers.hpp"

namespace leadgen {

struct HttpResponse {
    int status = 0;
    Headers headers;      // of the final response (after redirects), in the order received
    std::string content;  // the body as bytes, with any Content-Encoding already undone
    std::string url;      // the final URL after redirects
    // The body went past the caller's max_body_bytes and the transfer was stopped: `content` is
    // what had arrived by then, more than the limit by at most one delivery of libcurl (16 KiB).
    bool truncated = false;

    // A status below 400 counts as success.
    bool ok() const { return status > 0 && status < 400; }

    // Header `name` in any letter case; repeated headers joined with ", ".
    std::optional<std::string> header(std::string_view name) const;

    // The charset named by the Content-Type header, if any.
    std::optional<std::string> charset() const;

    // The body as UTF-8 text, decoded with `charset` when given, else with charset(), else as
    // UTF-8; undecodable bytes become U+FFFD.
    std::string text(std::string_view charset = {}) const;

    // The body parsed as JSON. Throws nlohmann::json::parse_error when it is not JSON.
    nlohmann::json json() const;
};

}  // namespace leadgen

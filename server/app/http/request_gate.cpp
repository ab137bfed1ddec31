/*
 * Decides whether a request may go on to routing, in a fixed order: host, preflight, presence of a
 * body, token, encoding, size. A failed host, token, encoding or size check ends in refuse, which
 * answers and closes the connection; Unhandled lets the request continue. The handler keeps its
 * own shared copy of the rules.
 */
#include "app/http/request_gate.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "app/access/ctx.hpp"
#include "app/http/responses.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta {

namespace {

using Answer = httplib::Server::HandlerResponse;

// The port is part of the comparison: with port 8000, LOCALHOST:8000 passes after lowering, while
// localhost alone and localhost:8001 do not.
bool own_host(const std::string& host, int port) {
    const std::string suffix = ":" + std::to_string(port);
    const std::array<std::string, 3> names{"127.0.0.1" + suffix, "localhost" + suffix,
                                           "[::1]" + suffix};
    return std::find(names.begin(), names.end(), leadgen::utf8_to_lower(host)) != names.end();
}

bool has_body(const httplib::Request& req) {
    return req.has_header("Transfer-Encoding") ||
           (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
}

// Content-Length as sent; nothing when it is absent or not a number.
std::optional<std::size_t> declared_length(const httplib::Request& req) {
    const auto value = req.get_header_value("Content-Length");
    // Eighteen digits always fit in 64 bits, so stoull cannot overflow; a longer number counts as
    // undeclared.
    if (value.empty() || !std::all_of(value.begin(), value.end(), ::isdigit) || value.size() > 18) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(std::stoull(value));
}

// The body was not read, so the connection cannot carry another request.
Answer refuse(httplib::Response& res, int status, const char* detail) {
    send_error(res, status, detail);
    res.set_header("Connection", "close");
    return Answer::Handled;
}

}  // namespace

void install_request_gate(httplib::Server& server, GateRules rules) {
    // The server holds a single limit, so it gets the larger one, and the handler applies the
    // limit of the route. Read the rules here, before they are moved.
    server.set_payload_max_length(std::max(rules.upload_max_bytes, rules.body_max_bytes));
    auto shared = std::make_shared<const GateRules>(std::move(rules));
    server.set_pre_routing_handler([shared](const httplib::Request& req, httplib::Response& res) {
        const GateRules& r = *shared;
        if (!own_host(req.get_header_value("Host"), r.port)) {
            return refuse(res, 403, "このアドレスからの接続は受け付けていません");
        }
        // Browsers send preflights without the token, so they must be answered before the token
        // check.
        if (r.preflight && r.preflight(req, res) == Answer::Handled) return Answer::Handled;
        // Without a body the token is not checked here; protected routes check it in get_ctx.
        if (!has_body(req)) return Answer::Unhandled;

        if (!token_matches(req.get_header_value("Authorization"), r.token)) {
            return refuse(res, 401, kTokenRefused);
        }
        const auto encoding = leadgen::utf8_to_lower(req.get_header_value("Content-Encoding"));
        if (!encoding.empty() && encoding != "identity") {
            return refuse(res, 415, "圧縮されたリクエストには対応していません");
        }
        const bool upload = req.path == r.upload_path;
        const auto limit = upload ? r.upload_max_bytes : r.body_max_bytes;
        const auto length = declared_length(req);
        // A length equal to the limit passes; an undeclared one is left to the server-wide limit.
        if (length && *length > limit) {
            return refuse(res, 413,
                          upload ? r.upload_too_large.c_str() : "リクエストが大きすぎます");
        }
        return Answer::Unhandled;
    });
}

}  // namespace kovanta

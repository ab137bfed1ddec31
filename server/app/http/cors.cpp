/*
 * Answers CORS for a fixed list of origins in two places that share one immutable list. The
 * returned handler deals with preflights and sets the permitted methods, headers and cache time,
 * while the post-routing hook adds the allow-origin header to answers on their way out. The
 * preflight handler leaves Access-Control-Allow-Origin to that hook, so a browser accepts a
 * preflight only when both are in place.
 */
#include "app/http/cors.hpp"

#include <algorithm>
#include <memory>

#include "app/http/responses.hpp"

namespace kovanta {

namespace {

constexpr const char* kAllowMethods = "DELETE, GET, HEAD, OPTIONS, PATCH, POST, PUT";
constexpr const char* kPreflightMaxAge = "600";

}  // namespace

httplib::Server::HandlerWithResponse install_cors(httplib::Server& server,
                                                  std::vector<std::string> allowed_origins) {
    // Both callbacks outlive this call, so they share ownership of the list.
    auto origins = std::make_shared<const std::vector<std::string>>(std::move(allowed_origins));
    auto allowed = [origins](const std::string& origin) {
        // Origins match byte for byte; a missing Origin header reads as empty and never matches.
        return !origin.empty() &&
               std::find(origins->begin(), origins->end(), origin) != origins->end();
    };

    httplib::Server::HandlerWithResponse answer_preflight = [allowed](const httplib::Request& req,
                                                                      httplib::Response& res) {
        // An OPTIONS request that lacks either header is no preflight and goes on to routing.
        const bool preflight = req.method == "OPTIONS" && req.has_header("Origin") &&
                               req.has_header("Access-Control-Request-Method");
        if (!preflight) return httplib::Server::HandlerResponse::Unhandled;
        const auto origin = req.get_header_value("Origin");
        if (!allowed(origin)) {
            send_error(res, 400, "このオリジンからの操作は許可されていません");
            return httplib::Server::HandlerResponse::Handled;
        }
        res.set_header("Access-Control-Allow-Methods", kAllowMethods);
        const auto requested = req.get_header_value("Access-Control-Request-Headers");
        if (!requested.empty()) res.set_header("Access-Control-Allow-Headers", requested);
        res.set_header("Access-Control-Max-Age", kPreflightMaxAge);
        send_body(res, "OK", "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    };

    server.set_post_routing_handler([allowed](const httplib::Request& req, httplib::Response& res) {
        const auto origin = req.get_header_value("Origin");
        if (!allowed(origin)) return;
        res.set_header("Access-Control-Allow-Origin", origin);
        res.set_header("Access-Control-Expose-Headers", "X-Filename, ETag");
        // The allow header depends on the request's Origin, so a cache must not reuse the answer
        // for another one.
        res.set_header("Vary", "Origin");
    });
    return answer_preflight;
}

}  // namespace kovanta

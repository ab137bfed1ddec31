/*
 * Mounts handlers that mirror or steer what an HTTP client does: echo a request, choose a status,
 * chain redirects, set and demand a cookie, stall, report the peer port. The handlers share no
 * state between requests. What a later step needs travels in the URL or in the client's own
 * cookie, so a redirect chain counts itself down in its path and the cookie check is told in its
 * query what to look for.
 */
#include "test_endpoints.hpp"

#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "scenario.hpp"

namespace fakes {
namespace {

nlohmann::json echo_json(const httplib::Request& req) {
    auto query = nlohmann::json::object();
    for (const auto& [name, value] : query_of(req)) query[name] = value;
    auto headers = nlohmann::json::object();
    for (const auto& [name, value] : req.headers) {
        // Assignment by name keeps one value per name, so of a header sent twice only the value
        // visited last shows up in the echo.
        if (!is_pseudo_header(name)) headers[name] = value;
    }
    return {{"method", req.method},
            {"path", req.path},
            {"query", query},
            {"headers", headers},
            {"body", req.body}};
}

void echo(const httplib::Request& req, httplib::Response& res) {
    // A request body may hold bytes that are not UTF-8, on which a default dump throws; the
    // replace handler puts U+FFFD in their place, so the echo still answers.
    res.set_content(echo_json(req).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json");
}

// Looks for the whole pair, so a wanted "a=1" does not match "a=12". For "x=0; a=1" the split
// gives "x=0" and " a=1", and the leading space is skipped before comparing.
bool has_cookie(const httplib::Request& req, const std::string& name, const std::string& value) {
    const std::string wanted = name + "=" + value;
    for (std::size_t i = 0; i < req.get_header_value_count("Cookie"); ++i) {
        std::stringstream cookies(req.get_header_value("Cookie", i));
        std::string cookie;
        while (std::getline(cookies, cookie, ';')) {
            const auto first = cookie.find_first_not_of(' ');
            // A blank piece, as after a trailing ";", has no first character; testing for npos
            // first keeps substr from throwing.
            if (first != std::string::npos && cookie.substr(first) == wanted) return true;
        }
    }
    return false;
}

}  // namespace

void mount_test_endpoints(httplib::Server& server) {
    server.Get("/test/echo", echo);
    server.Post("/test/echo", echo);
    server.Put("/test/echo", echo);
    server.Patch("/test/echo", echo);
    server.Delete("/test/echo", echo);

    // The pattern admits exactly three digits, so the conversion below cannot fail or overflow.
    server.Get(R"(/test/status/(\d{3}))", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1].str());
        res.set_content("status " + req.matches[1].str(), "text/plain");
    });

    server.Get(R"(/test/redirect/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        const int left = std::stoi(req.matches[1].str());
        if (left == 0) {
            echo(req, res);
            return;
        }
        // Starting at 2, the client is sent to 1 and then to 0, so it follows n redirects before
        // it sees the echo.
        res.set_redirect("/test/redirect/" + std::to_string(left - 1), 302);
    });

    server.Get("/test/cookie/set", [](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.get_param_value("name");
        const std::string value = req.get_param_value("value");
        std::string next = req.get_param_value("next");
        if (next.empty()) {
            // Encoding keeps an "&" or "=" inside the name or value from splitting the query. The
            // check handler reads the decoded text, which is what the cookie below carries.
            next = "/test/cookie/require?name=" + httplib::detail::encode_query_param(name) +
                   "&value=" + httplib::detail::encode_query_param(value);
        }
        res.set_header("Set-Cookie", name + "=" + value + "; Path=/");
        res.set_redirect(next, 302);
    });

    server.Get("/test/cookie/require", [](const httplib::Request& req, httplib::Response& res) {
        if (has_cookie(req, req.get_param_value("name"), req.get_param_value("value"))) {
            res.set_content("cookie ok", "text/plain");
        } else {
            res.status = 403;
            res.set_content("cookie missing", "text/plain");
        }
    });

    server.Get("/test/delay", [](const httplib::Request& req, httplib::Response& res) {
        const int ms = req.has_param("ms") ? std::stoi(req.get_param_value("ms")) : 0;
        // The sleep blocks the thread that handles this request, and the answer is only set
        // afterwards.
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        res.set_content("done", "text/plain");
    });

    server.Get("/test/connection", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(nlohmann::json{{"remote_port", req.remote_port}}.dump(),
                        "application/json");
    });
}

}  // namespace fakes

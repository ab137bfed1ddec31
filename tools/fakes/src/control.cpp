/*
 * Lets a running test steer the server over HTTP and puts its scripted answers ahead of the normal
 * routes. The pre-routing step tries to claim an answer for each request outside the two internal
 * prefixes and, on success, rewrites the path to carry the claimed id. Normal routing then leads
 * to the scripted route, which fetches the answer by that id, records the request and replies.
 * Unclaimed requests go on to the fallback or the doubles and are recorded in the post-routing
 * step. Both mounting and installing are needed, since a rewritten path has no handler without the
 * routes mounted here.
 */
#include "control.hpp"

#include <strings.h>

#include <string>
#include <thread>

namespace fakes {
namespace {

// Scripted requests are re-routed here under the id of the answer they claimed.
constexpr const char* kScriptedPrefix = "/_scripted/";

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Bytes that are not valid UTF-8 are replaced in the output; with the library's default handling,
// dumping them would throw. Recorded requests and error texts can carry such bytes.
void send_control_json(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json");
}

// Content-Type is held back from the plain headers because set_content takes the type itself. The
// comparison ignores case, and if the header is given twice the last one wins. A type with an
// empty body is still sent, whereas an answer with neither sets no content at all.
void send_answer(const CannedAnswer& answer, httplib::Response& res) {
    res.status = answer.status;
    std::string content_type;
    for (const auto& [name, value] : answer.headers) {
        if (strcasecmp(name.c_str(), "Content-Type") == 0) {
            content_type = value;
        } else {
            res.set_header(name, value);
        }
    }
    if (!answer.body.empty() || !content_type.empty()) {
        res.set_content(answer.body,
                        content_type.empty() ? "text/plain; charset=utf-8" : content_type);
    }
}

void scripted_route(Scenario& scenario, const httplib::Request& req, httplib::Response& res) {
    // The route pattern admits digits alone, so the captured text is a number. An id with no
    // claimed answer, for instance one requested directly by a client, gets the 500 below.
    auto answer = scenario.take_claimed(std::stoull(req.matches[1].str()));
    if (!answer) {
        send_control_json(res, 500, {{"error", "scripted answer vanished"}});
        return;
    }
    // The record uses the path stored with the answer because the request's own path is now the
    // internal one. It is made before the delay, so a test can already see the request while the
    // reply is still being held back.
    scenario.record(req, answer->path);
    if (answer->delay.count() > 0) std::this_thread::sleep_for(answer->delay);
    send_answer(*answer, res);
}

}  // namespace

void mount_control(httplib::Server& server, Scenario& scenario) {
    server.Post("/_control/script", [&](const httplib::Request& req, httplib::Response& res) {
        // Malformed JSON and a script the scenario rejects by throwing both end in a 400 with the
        // exception's text.
        try {
            const auto queued = scenario.add_script(nlohmann::json::parse(req.body));
            send_control_json(res, 200, {{"queued", queued}});
        } catch (const std::exception& e) {
            send_control_json(res, 400, {{"error", e.what()}});
        }
    });
    server.Post("/_control/reset", [&](const httplib::Request&, httplib::Response& res) {
        scenario.reset();
        send_control_json(res, 200, nlohmann::json::object());
    });
    server.Get("/_control/requests", [&](const httplib::Request& req, httplib::Response& res) {
        send_control_json(res, 200, scenario.recorded_json(req.get_param_value("path")));
    });
    server.Get("/_control/config", [&](const httplib::Request&, httplib::Response& res) {
        send_control_json(res, 200, scenario.config());
    });
    server.Post("/_control/config", [&](const httplib::Request& req, httplib::Response& res) {
        try {
            scenario.merge_config(nlohmann::json::parse(req.body));
            send_control_json(res, 200, scenario.config());
        } catch (const std::exception& e) {
            send_control_json(res, 400, {{"error", e.what()}});
        }
    });
    server.Get("/_control/health", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });

    const std::string pattern = std::string(kScriptedPrefix) + R"((\d+))";
    // One handler serves six methods because re-routing changes the path but leaves the method as
    // the client sent it.
    auto route = [&](const httplib::Request& req, httplib::Response& res) {
        scripted_route(scenario, req, res);
    };
    server.Get(pattern, route);
    server.Post(pattern, route);
    server.Put(pattern, route);
    server.Patch(pattern, route);
    server.Delete(pattern, route);
    server.Options(pattern, route);
}

void install_scripting(httplib::Server& server, Scenario& scenario,
                       httplib::Server::HandlerWithResponse fallback) {
    server.set_pre_routing_handler(
        [&scenario, fallback](const httplib::Request& req, httplib::Response& res) {
            // This test comes before the claim, so control calls cannot use up an answer meant for
            // the code under test.
            if (starts_with(req.path, kControlPrefix) || starts_with(req.path, kScriptedPrefix)) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            if (auto id = scenario.claim(req)) {
                // Answering here would leave a request body unread on a kept-alive connection and
                // lose it from the record, so the request is re-routed instead. The Request object
                // is httplib's own non-const local, which makes the write well-defined.
                const_cast<httplib::Request&>(req).path = kScriptedPrefix + std::to_string(*id);
                return httplib::Server::HandlerResponse::Unhandled;
            }
            if (fallback) return fallback(req, res);
            return httplib::Server::HandlerResponse::Unhandled;
        });
    // Recorded before the answer is written, so a client that has its answer finds the record.
    server.set_post_routing_handler([&scenario](const httplib::Request& req, httplib::Response&) {
        // Scripted requests were recorded in their own route under the original path; without this
        // check they would appear a second time under the internal one.
        if (starts_with(req.path, kControlPrefix) || starts_with(req.path, kScriptedPrefix)) return;
        scenario.record(req, req.path);
    });
}

}  // namespace fakes

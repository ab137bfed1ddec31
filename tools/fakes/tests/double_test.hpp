#pragma once
// Fixture for the doubles' tests: a fresh kovanta-fakes child per test and a plain HTTP client
// that does not follow redirects, so sign-in pages can be checked step by step.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "fakes/fakes_process.hpp"

namespace fakes::testing {

struct Reply {
    int status = 0;
    std::string body;
    httplib::Headers headers;

    // Text that is not JSON yields a discarded value instead of an exception, so the test fails at
    // its own expectation.
    nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
    std::string header(const char* name) const {
        // Header lookup ignores case; an absent header reads as empty.
        const auto it = headers.find(name);
        return it == headers.end() ? "" : it->second;
    }
    // A query parameter of the Location header; empty when absent.
    std::string location_param(const char* name) const {
        httplib::Params params;
        const std::string location = header("Location");
        const auto question = location.find('?');
        if (question != std::string::npos) {
            // Parsing also undoes percent encoding: "?code=a%2Fb&state=S1" gives "a/b" for code.
            httplib::detail::parse_query_text(location.substr(question + 1), params);
        }
        const auto it = params.find(name);
        return it == params.end() ? "" : it->second;
    }
};

// Base fixture whose helpers each send one request and return a plain copy of the answer, so a
// test can keep replies and compare them later.
class DoubleTest : public ::testing::Test {
  protected:
    Reply get(const std::string& target, const httplib::Headers& headers = {}) {
        return reply(client().Get(target.c_str(), headers));
    }
    Reply post(const std::string& path, const std::string& body, const char* content_type,
               const httplib::Headers& headers = {}) {
        return reply(client().Post(path.c_str(), headers, body, content_type));
    }
    Reply post_json(const std::string& path, const nlohmann::json& body,
                    const httplib::Headers& headers = {}) {
        return post(path, body.dump(), "application/json", headers);
    }
    Reply post_form(const std::string& path, const httplib::Params& form) {
        return reply(client().Post(path.c_str(), form));
    }

    // Its constructor throws when the child does not start, so a test body runs only against a
    // listening server.
    FakesProcess fakes_;

  private:
    // A new client per request means that no connection or client setting carries over from one
    // step to the next.
    httplib::Client client() {
        httplib::Client client(fakes_.base_url());
        client.set_read_timeout(10, 0);
        return client;
    }
    static Reply reply(const httplib::Result& result) {
        // A transport failure becomes status 0, which no server sends, so a status check fails
        // cleanly without touching an empty result.
        if (!result) return {};
        return {result->status, result->body, result->headers};
    }
};

inline httplib::Headers bearer(const std::string& token) {
    return {{"Authorization", "Bearer " + token}};
}

}  // namespace fakes::testing

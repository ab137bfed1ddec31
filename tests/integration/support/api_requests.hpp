#pragma once
// Test support: JSON requests to the server under test, answered with their status and parsed body.
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

namespace itest {

struct Answer {
    int status = 0;       // 0 when nothing came back
    nlohmann::json body;  // discarded JSON when the answer is not JSON
};

// Sends `body` as JSON for POST, PUT and PATCH; DELETE and any other method (GET) send none.
httplib::Result request(httplib::Client& client, const std::string& method, const std::string& path,
                        const nlohmann::json& body = nlohmann::json::object());

// The status and parsed body of `res`; a request that got no answer fails the test.
Answer answer(const httplib::Result& res);

// request() then answer(), naming the method and path when nothing came back.
Answer send(httplib::Client& client, const std::string& method, const std::string& path,
            const nlohmann::json& body = nlohmann::json::object());

}  // namespace itest

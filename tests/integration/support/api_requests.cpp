/*
 * Maps a method name onto one httplib call and its result onto an Answer, with send() chaining
 * request() and answer(). A lost reply fails the test without throwing, so the caller goes on with
 * status 0.
 */
#include "support/api_requests.hpp"

#include <gtest/gtest.h>

namespace itest {

using nlohmann::json;

httplib::Result request(httplib::Client& client, const std::string& method, const std::string& path,
                        const json& body) {
    const auto text = body.dump();
    if (method == "POST") return client.Post(path, text, "application/json");
    if (method == "PUT") return client.Put(path, text, "application/json");
    if (method == "PATCH") return client.Patch(path, text, "application/json");
    if (method == "DELETE") return client.Delete(path);
    return client.Get(path);
}

Answer answer(const httplib::Result& res) {
    EXPECT_TRUE(res) << httplib::to_string(res.error());
    if (!res) return {0, json()};
    // Parsing with exceptions off keeps the status usable even when the body is not JSON.
    return {res->status, json::parse(res->body, nullptr, false)};
}

Answer send(httplib::Client& client, const std::string& method, const std::string& path,
            const json& body) {
    const auto res = request(client, method, path, body);
    EXPECT_TRUE(res) << method << " " << path;
    // Returning here keeps answer() from recording the same lost reply a second time.
    if (!res) return {0, json()};
    return answer(res);
}

}  // namespace itest

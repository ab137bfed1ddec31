#pragma once
// What the page needs to reach the server the shell started. Immutable after start-up, so any
// command thread may read it.
#include <string>

#include <nlohmann/json.hpp>

namespace shell {

inline constexpr int kServerPort = 8766;

struct LocalServer {
    std::string url;    // "http://127.0.0.1:8766"
    std::string token;  // the launch token
};

inline std::string local_server_url() { return "http://127.0.0.1:" + std::to_string(kServerPort); }

inline nlohmann::json to_json(const LocalServer& server) {
    return {{"url", server.url}, {"token", server.token}};
}

}  // namespace shell

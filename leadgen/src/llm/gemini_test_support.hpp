#pragma once
// Test helpers for the language-model client and the message writer: the Gemini double of the
// shared kovanta-fakes child, and what it was sent.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "leadgen/llm/gemini_client.hpp"
#include "leadgen/net/headers.hpp"
#include "testing/scoped_env.hpp"
#include "testing/shared_fakes.hpp"

namespace leadgen::testing {

inline constexpr const char* kGeminiTestKey = "test-gemini-key";  // the double's accepted key

// Points KOVANTA_GEMINI_URL at `url` while it lives.
class ScopedGeminiUrl : public kovanta::testing::ScopedEnv {
  public:
    explicit ScopedGeminiUrl(const std::string& url) : ScopedEnv("KOVANTA_GEMINI_URL", url) {}
};

inline std::shared_ptr<HttpSession> api_session() {
    return std::make_shared<HttpSession>(create_session(kApiUserAgent));
}

inline std::string generate_path(const std::string& model) {
    return "/v1beta/models/" + model + ":generateContent";
}

// One generateContent request as the double received it.
struct SentGeneration {
    std::string model;
    std::string target;
    nlohmann::json headers;
    std::string body;
    nlohmann::ordered_json json;  // body, keys in the order sent

    std::string system_prompt() const {
        return json["systemInstruction"]["parts"][0]["text"].get<std::string>();
    }
    std::string user_prompt() const {
        return json["contents"][0]["parts"][0]["text"].get<std::string>();
    }
    std::string header(std::string_view name) const {
        for (const auto& [key, value] : headers.items()) {
            if (iequals(key, name)) return value.get<std::string>();
        }
        return "";
    }
};

inline std::vector<SentGeneration> sent_generations(const fakes::FakesProcess& fakes) {
    const std::string prefix = "/v1beta/models/";
    const std::string suffix = ":generateContent";
    std::vector<SentGeneration> out;
    for (const auto& request : fakes.requests()) {
        const std::string path = request["path"];
        if (!path.starts_with(prefix) || !path.ends_with(suffix)) continue;
        const std::string body = request["body"];
        out.push_back(
            {.model = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size()),
             .target = request["target"],
             .headers = request["headers"],
             .body = body,
             .json = nlohmann::ordered_json::parse(body, nullptr, false)});
    }
    return out;
}

inline std::vector<std::string> sent_models(const fakes::FakesProcess& fakes) {
    std::vector<std::string> out;
    for (const auto& sent : sent_generations(fakes)) out.push_back(sent.model);
    return out;
}

}  // namespace leadgen::testing

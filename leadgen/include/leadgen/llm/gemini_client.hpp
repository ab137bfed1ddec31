#pragma once
// GeminiClient: one structured answer from the Gemini REST API per call. A system prompt and a
// user prompt go in with a response schema; a JSON object comes out, with the tokens it used
// booked on the usage tracker. Models that are withdrawn, overloaded or unreachable are dropped
// for the rest of the client's life and the next fallback model is tried.
//
// The API key travels only in the x-goog-api-key header: never in a URL, a log line or a message.
// One thread at a time (the worker running a job, or the batch run); nothing is locked.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "leadgen/config/sections.hpp"
#include "leadgen/llm/llm_error.hpp"
#include "leadgen/net/http_session.hpp"
#include "leadgen/usage/usage_tracker.hpp"

namespace leadgen {

// Tokens of one call; output includes the model's thinking tokens.
struct LlmUsage {
    long long input_tokens = 0;
    long long output_tokens = 0;
};

struct LlmAnswer {
    nlohmann::ordered_json object;  // always a JSON object, keys in the order the model wrote
    LlmUsage usage;
};

struct GeminiOptions {
    std::vector<std::string> fallback_models{};
    double timeout_seconds = 120.0;  // per attempt; must be positive
    int max_retries = 2;             // repeats of request_with_retry; must not be negative
    std::optional<long long> thinking_budget{};
    UsageTracker* tracker = nullptr;  // not owned; must outlive the client when set
};

// The client options the `generation` section asks for.
GeminiOptions gemini_options(const GenerationConfig& config, UsageTracker* tracker = nullptr);

class GeminiClient {
  public:
    // `session` is shared with the caller and carries its User-Agent. Throws LlmFatalError
    // "GEMINI_API_KEY が設定されていません（.env を確認してください）" for an empty key, and
    // std::invalid_argument for a non-positive timeout or negative max_retries.
    GeminiClient(std::shared_ptr<HttpSession> session, std::string api_key, std::string model,
                 GeminiOptions options = {});

    // Asks the models in turn until one answers. Throws LlmFatalError when the key is refused,
    // the quota is used up or no model is left, LlmError for any other failure of this item.
    // Tokens are booked whenever the service reported them, even when the answer is then refused.
    LlmAnswer generate_json(std::string_view system_prompt, std::string_view user_prompt,
                            const nlohmann::ordered_json& schema, double temperature = 0.5,
                            std::string_view label = {});

    // Names of the models that support generateContent, without "models/", in the service's
    // order (first page only). Throws LlmFatalError when the list cannot be had.
    std::vector<std::string> list_models();

    // The model in use now, and the models still to be tried (that one first).
    const std::string& model() const { return model_; }
    const std::vector<std::string>& models() const { return models_; }

  private:
    LlmAnswer generate_with(const std::string& model, const std::string& body,
                            std::string_view label);
    LlmUsage book_usage(const nlohmann::json& reply, const std::string& model,
                        std::string_view label);

    std::shared_ptr<HttpSession> session_;
    std::string api_key_;
    std::string model_;
    std::vector<std::string> models_;  // only shrinks
    GeminiOptions options_;
    std::string last_failure_;  // reason the last model was dropped
};

}  // namespace leadgen

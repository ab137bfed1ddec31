#pragma once
// Reading the bodies that the Gemini service answers with. Bodies of any shape are read without
// throwing anything but the LlmError that the text of the answer asks for.
#include <nlohmann/json.hpp>
#include <string>

#include "leadgen/llm/gemini_client.hpp"
#include "leadgen/net/http_response.hpp"

namespace leadgen {

// The `message` of the body's `error` object cut to 300 characters; else (no such JSON, or an
// empty message) the first 300 characters of the body.
std::string gemini_error_text(const HttpResponse& response);

// Token counts of `usageMetadata`: input = promptTokenCount, output = candidatesTokenCount +
// thoughtsTokenCount. A count that is absent, null, not a whole number or negative is 0.
LlmUsage gemini_usage(const nlohmann::json& reply);

struct GeminiText {
    std::string text;           // not empty
    std::string finish_reason;  // empty when absent
};

// The text of the first candidate: the `text` of each of its parts that is not a thought, in
// order. Throws LlmError "Gemini が応答を返しませんでした（blockReason=…）" without candidates and
// "Gemini の応答が空です（finishReason=…）" when the text is empty.
GeminiText gemini_text(const nlohmann::json& reply);

}  // namespace leadgen

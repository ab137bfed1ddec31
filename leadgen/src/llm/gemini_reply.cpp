/*
 * Reads Gemini responses three ways: a raw HTTP body becomes a short error line, and parsed JSON
 * becomes token counts or the answer text. All three descend through `member`, which gives a null
 * pointer for a missing key or a value that is not an object, so an odd shape ends in a default
 * rather than in an exception from the JSON library. The functions share no state.
 */
#include "gemini_reply.hpp"

#include <algorithm>
#include <climits>

#include "leadgen/text/utf8.hpp"

namespace leadgen {
namespace {

constexpr std::size_t kErrorTextChars = 300;

// The pointer leads into `object`, so it must not outlive that JSON. A key holding null still
// gives a non-null pointer, hence the type checks in the callers.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string text_member(const nlohmann::json& object, const char* key) {
    const auto* value = member(object, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

long long count(const nlohmann::json& usage, const char* key) {
    const auto* value = member(usage, key);
    if (!value || !value->is_number_integer()) return 0;
    // The parser stores whole numbers from 0 up as unsigned, so one above LLONG_MAX has to be
    // caught before the cast, which would make it negative. -5 takes the signed path and ends as
    // 0.
    if (value->is_number_unsigned()) {
        const auto n = value->get<unsigned long long>();
        return n > static_cast<unsigned long long>(LLONG_MAX) ? 0 : static_cast<long long>(n);
    }
    return std::max(0LL, value->get<long long>());
}

}  // namespace

std::string gemini_error_text(const HttpResponse& response) {
    const std::string body = response.text();
    // With exceptions off, a body that is not JSON becomes a discarded value; `member` finds
    // nothing in it and the raw body is used.
    const auto parsed = nlohmann::json::parse(body, nullptr, false);
    const auto* error = member(parsed, "error");
    if (error) {
        const std::string message = text_member(*error, "message");
        if (!message.empty()) return utf8_prefix(message, kErrorTextChars);
    }
    return utf8_prefix(body, kErrorTextChars);
}

LlmUsage gemini_usage(const nlohmann::json& reply) {
    const auto* usage = member(reply, "usageMetadata");
    if (!usage) return {};
    return {.input_tokens = count(*usage, "promptTokenCount"),
            .output_tokens =
                count(*usage, "candidatesTokenCount") + count(*usage, "thoughtsTokenCount")};
}

GeminiText gemini_text(const nlohmann::json& reply) {
    const auto* candidates = member(reply, "candidates");
    if (!candidates || !candidates->is_array() || candidates->empty()) {
        const auto* feedback = member(reply, "promptFeedback");
        std::string reason = feedback ? text_member(*feedback, "blockReason") : std::string();
        if (reason.empty()) reason = "不明";
        throw LlmError("Gemini が応答を返しませんでした（blockReason=" + reason + "）");
    }
    const auto& first = (*candidates)[0];
    GeminiText out{.text = {}, .finish_reason = text_member(first, "finishReason")};
    const auto* content = member(first, "content");
    const auto* parts = content ? member(*content, "parts") : nullptr;
    if (parts && parts->is_array()) {
        for (const auto& part : *parts) {
            const auto* thought = member(part, "thought");
            // Only boolean true drops a part; any other `thought` value leaves its text in the
            // answer.
            if (thought && thought->is_boolean() && thought->get<bool>()) continue;
            out.text += text_member(part, "text");
        }
    }
    if (out.text.empty()) {
        throw LlmError("Gemini の応答が空です（finishReason=" + out.finish_reason + "）");
    }
    return out;
}

}  // namespace leadgen
